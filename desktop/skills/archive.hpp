#pragma once
// A skill's archive and its files: reading a ZIP held in memory into a checked skill, checking a
// set of files into one, and writing a checked skill back as a ZIP whose bytes depend on its files
// alone. Nothing here touches the disk or the network.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "skills/frontmatter.hpp"

namespace quorvel::skills {

struct UnpackedFile {
  std::string path;  // inside the skill, "/" between folders
  std::string bytes;
  bool executable = false;
};

// A set of files that passed check: one folder's files relative to it, sorted by path in byte
// order, SKILL.md among them, and what that SKILL.md says.
struct UnpackedSkill {
  SkillMd md;
  std::vector<UnpackedFile> files;
};

namespace limits {
inline constexpr std::size_t archive_entries = 4000;  // every entry counts, folders and links too
inline constexpr std::uint64_t unpacked_bytes = 52'428'800;
inline constexpr std::size_t files = 1000;
}  // namespace limits

// The failures answer a sentence in lower case that the caller puts after its own words, as in
// "{} makes no skill: {}".

// Reads an archive's entries in the order of its central directory (folders, links and junk
// skipped; each entry read through what is left of the byte budget), then checks them.
core::Result<UnpackedSkill> unzip(std::string_view archive);

// The one folder holding a SKILL.md at its top (the shallowest), its files relative to it.
core::Result<UnpackedSkill> check(std::vector<UnpackedFile> files);

// The files as a ZIP archive: one deflated entry per file in the order given, no folders,
// comments or extra fields, Unix modes 0100755 or 0100644, every time 1980-01-01 00:00, so two
// writes of the same files give the same bytes. A failure is the writer's own words, as
// "Duplicate filename: {}"; an upload puts them after "the skill can't be zipped: ".
core::Result<std::string> zip(const std::vector<UnpackedFile>& files);

// Whether a file is something the agent could run: executable, under the top "scripts/" folder,
// or named with a script's or program's extension.
bool is_script(const UnpackedFile& file);
bool holds_scripts(const std::vector<UnpackedFile>& files);

}  // namespace quorvel::skills
