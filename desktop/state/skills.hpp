#pragma once
// The skills service: the organisation's skills on the API server, listed, opened, read, turned on
// and off, removed, written, edited and saved. Each change works on the server only and announces
// the skills topic once the server confirmed it; the mirror follows at its next sync. The commands
// and the MCP tools share these use-cases, and the imports save through save().

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/skills.hpp"
#include "knowledge/asker.hpp"
#include "runtime/asio.hpp"
#include "skills/archive.hpp"
#include "state/through.hpp"
#include "remote/skills.hpp"

namespace quorvel::cloud {
struct Scope;
}

namespace quorvel::state {

struct Shared;

class Skills {
 public:
  explicit Skills(Shared& shared) : shared_(shared) {}

  // The skill with its SKILL.md and its files, downloaded anew, and the mirror's folder when it
  // holds the skill and the skill is on.
  Task<core::skills::Opened> skill(std::string name);
  // One file as text: from the mirror when it holds it, else from the skill's current version.
  Task<std::string> read_skill_file(std::string name, std::string path);
  Task<core::skills::Skill> enable_skill(std::string name, bool enabled);
  Task<void> remove_skill(std::string name);
  // A skill made of this one SKILL.md, saved as a written skill.
  Task<core::skills::Skill> write_skill(std::string text);
  // The skill's SKILL.md replaced by the text, every other file kept, uploaded as a new version.
  Task<core::skills::Skill> edit_skill(std::string name, std::string text);

  // A skill from a folder of a public GitHub repository, saved with the folder's address.
  Task<core::skills::Skill> import_skill(std::string address);
  // The same for whoever asks: the assistant's download may reach only public addresses once it
  // leaves the origin's host.
  Task<core::skills::Skill> import_skill_for(knowledge::Asker asker, std::string address);
  // A file added as a skill: a Markdown file is its SKILL.md, a ZIP (by its first bytes) its folder.
  Task<core::skills::Skill> add_file(std::string name, std::string bytes);
  // The largest file add_file takes. A skill's own files unpack to at most 50 MiB, which an archive
  // may hold stored as they are; the other 50 MiB leave room for the junk it may carry beside them
  // (a Mac's __MACOSX, a .git folder) and for its entries' headers.
  static constexpr std::uint64_t largest_file = 100 * 1'048'576;
  // Refuses a file over largest_file by its size alone, so that it is never read into memory.
  static core::Result<void> check_file_size(const std::string& name, std::uint64_t size);

  // The adding path: a new version of the org's skill of the same name, or a new skill.
  Task<core::skills::Skill> save(quorvel::skills::UnpackedSkill skill, core::skills::Source source,
                                 std::optional<std::string> source_url);
  // The org's skill of exactly this name.
  Task<core::skills::Skill> find_skill(const cloud::Scope& scope, const std::string& name);
  // The files of the skill's current version, checked.
  Task<quorvel::skills::UnpackedSkill> current_files(const cloud::Scope& scope, const core::skills::Skill& skill);

 private:
  Shared& shared_;

 public:
  // The use-cases that are one call to the server, after the state they are made with.
  // Every skill, on and off, in the server's order; never cached.
  Through<remote::skills::list> skills{shared_};
};

}  // namespace quorvel::state
