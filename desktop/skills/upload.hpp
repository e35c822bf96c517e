#pragma once
// A checked skill sent to the organisation: zipped here, posted by remote/skills.

#include <optional>
#include <string>

#include "core/skills.hpp"
#include "runtime/asio.hpp"
#include "skills/archive.hpp"

namespace quorvel::cloud {
struct Scope;
}

namespace quorvel::skills {

// The checked skill zipped and sent as a new version of the existing skill, or as a new skill, with
// its frontmatter, the source and the scripts flag in the query; nothing is sent when the archive
// is over 20 MiB.
Task<core::skills::Skill> upload(const cloud::Scope& scope, const core::skills::Skill* existing,
                                 const UnpackedSkill& skill, core::skills::Source source,
                                 const std::optional<std::string>& source_url);

}  // namespace quorvel::skills
