#pragma once
// The skills mirror: every enabled skill of the organisation unpacked into a folder of its own in
// the store's root, through the partial folder ".partial", with ".versions.json" recording which
// version each folder holds. Folders whose names begin with "." (".bundled", ".partial") are never
// taken for skills.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "runtime/asio.hpp"

namespace quorvel::cloud {
struct Scope;
}

namespace quorvel::skills {

class Store;
struct UnpackedSkill;

namespace mirror {

// Skill name to the version its folder holds.
using Versions = std::map<std::string, std::string>;

// Brings the mirror in line with the server, one sync of the store at a time: downloads what is new
// or changed, four at a time, removes what is gone or turned off, and keeps the fetched list in the
// store. A failure is one sentence; what was finished before it stays.
Task<void> sync(Store& store, const cloud::Scope& scope);

// The names of the skill folders in the mirror (links followed, UTF-8 names not beginning with ".").
quorvel::core::Result<std::vector<std::string>, std::error_code> folders(const std::filesystem::path& root);
// Removes whatever stands at the path, a link itself and never what it points to; nothing to do
// when nothing does.
quorvel::core::Result<void, std::error_code> remove_folder(const std::filesystem::path& folder);

// Writes a checked skill's files into the folder, which is emptied first.
quorvel::core::Result<void, std::error_code> write_partial(const std::filesystem::path& partial,
                                                           const UnpackedSkill& skill);

// ".versions.json": an unreadable or malformed file is an empty record.
Versions read_versions(const std::filesystem::path& root);
std::string versions_text(const Versions& versions);
// Written through a file beside it and a rename, so a crash leaves the old or the new record whole.
quorvel::core::Result<void> write_versions(const std::filesystem::path& root, const Versions& versions);

}  // namespace mirror
}  // namespace quorvel::skills
