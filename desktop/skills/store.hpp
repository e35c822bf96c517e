#pragma once
// The skills store: the mirror of the organisation's enabled skills in the data folder's "skills",
// the scratch folder that runs with scripts work in, and the list of skills the last completed sync
// fetched. One store serves the whole run; any thread may use it.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "core/skills.hpp"
#include "runtime/asio.hpp"
#include "runtime/sync.hpp"

namespace quorvel::skills {

// One skill offered to a run of the agent.
struct RunSkill {
  std::string name;
  std::string description;
  std::filesystem::path skill_md;  // its SKILL.md in the mirror
  bool scripts = false;
};

struct RunSkills {
  std::vector<RunSkill> skills;  // in the order of the kept list
  std::filesystem::path folder;  // the mirror folder
  std::optional<std::filesystem::path> scratch;  // set by the caller when a skill offered has scripts
};

// Whether a skill's name may name a folder of the mirror: one plain path component that does not
// begin with "." (so that "..", "a/b" or ".bundled" reach nothing but their own folder).
bool mirrored_name(std::string_view name);
// The log's warning that a skill of the list is left out of the mirror for its name.
void log_left_out(std::string_view name);

class Store {
 public:
  Store(const asio::any_io_executor& ex, std::filesystem::path root, std::filesystem::path scratch);

  // Makes root with its missing parents; a failure is the system's error, naming the folder.
  static quorvel::core::Result<std::shared_ptr<Store>> open(const asio::any_io_executor& ex,
                                                           std::filesystem::path root, std::filesystem::path scratch);

  const std::filesystem::path& root() const { return root_; }
  const std::filesystem::path& scratch() const { return scratch_; }

  // The folder of a skill of this name in the mirror, when the name may have one; it need not exist.
  // Nothing is logged.
  std::optional<std::filesystem::path> folder_of(std::string_view name) const;

  // The skills the last completed sync fetched, on and off, in the server's order.
  std::vector<quorvel::core::skills::Skill> skills();
  void replace_skills(std::vector<quorvel::core::skills::Skill> skills);

  // Held by a sync from its start to its end.
  runtime::AsyncMutex& sync_lock() { return sync_lock_; }

  // The enabled skills of the kept list whose folder the mirror holds. Never fails.
  RunSkills for_run();

 private:
  std::filesystem::path root_;
  std::filesystem::path scratch_;
  std::mutex list_lock_;
  std::vector<quorvel::core::skills::Skill> skills_;  // under list_lock_
  runtime::AsyncMutex sync_lock_;
};

}  // namespace quorvel::skills
