#pragma once
// SKILL.md: a frontmatter block of `key: value` lines between two lines of "---", in the small part
// of YAML that skills are written in, then the skill's instructions in Markdown. Only name,
// description, license and compatibility mean something here; every other key is read for its form
// and ignored.

#include <string>
#include <string_view>

#include "core/result.hpp"
#include "core/skills.hpp"

namespace quorvel::skills {

// What a SKILL.md says: its frontmatter's four parts, trimmed, and the instructions after it.
struct SkillMd {
  core::skills::Frontmatter frontmatter;
  std::string body;  // after the closing "---" line, less the newlines that directly follow it
};

namespace frontmatter {

// The file's text read into its parts, or the one sentence that names the first fault found; the
// order of the checks decides which fault a file with several is told.
core::Result<SkillMd> read(std::string_view text);

// The SKILL.md text of a record, which read gives back (the body trimmed, with one newline after).
std::string render(const SkillMd& md);

}  // namespace frontmatter

}  // namespace quorvel::skills
