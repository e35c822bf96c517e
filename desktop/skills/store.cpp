/*
 * Keeps the list of skills from the last sync and works out which of them a run may use. The list
 * is copied out and replaced as a whole under list_lock_, so a reader sees either the old list or
 * the new one. for_run then matches its copy against the mirror's folders on disk.
 */
#include "skills/store.hpp"

#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "skills/paths.hpp"
#include "storage/file_system.hpp"
#include "storage/logs.hpp"

namespace quorvel::skills {

namespace fs = std::filesystem;
using quorvel::core::skills::Skill;

bool mirrored_name(std::string_view name) {
  // The empty test comes first because front() on an empty view is undefined. The other two are
  // needed beside check_path, which accepts ".github/ci.yml" as a path.
  return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos && check_path(name).ok();
}

void log_left_out(std::string_view name) {
  logs::record(logs::Level::warn, "skill-left-out", "a skill whose name is no folder name is left out of the mirror",
               nlohmann::ordered_json{{"name", std::string(name)}});
}

Store::Store(const asio::any_io_executor& ex, fs::path root, fs::path scratch)
    : root_(std::move(root)), scratch_(std::move(scratch)), sync_lock_(ex) {}

quorvel::core::Result<std::shared_ptr<Store>> Store::open(const asio::any_io_executor& ex, fs::path root,
                                                          fs::path scratch) {
  QV_CHECK(file_system::create_folders(root));
  return std::make_shared<Store>(ex, std::move(root), std::move(scratch));
}

std::optional<fs::path> Store::folder_of(std::string_view name) const {
  if (!mirrored_name(name)) return std::nullopt;
  return root_ / fs::path(std::string(name));
}

std::vector<Skill> Store::skills() {
  std::lock_guard guard(list_lock_);
  return skills_;
}

void Store::replace_skills(std::vector<Skill> skills) {
  std::lock_guard guard(list_lock_);
  skills_ = std::move(skills);
}

RunSkills Store::for_run() {
  RunSkills run;
  run.folder = root_;
  // The folders are looked at without the list lock: a skill that a sync is replacing right now is
  // simply not offered to this run.
  for (auto& skill : skills()) {
    // Skipped before the name is looked at, so a disabled skill logs no warning.
    if (!skill.enabled) continue;
    auto folder = folder_of(skill.frontmatter.name);
    if (!folder) log_left_out(skill.frontmatter.name);
    // With the error code is_directory does not throw: a folder that can't be examined counts as
    // absent.
    std::error_code ec;
    if (!folder || !fs::is_directory(*folder, ec)) continue;
    run.skills.push_back(RunSkill{skill.frontmatter.name, skill.frontmatter.description, *folder / "SKILL.md",
                                  skill.scripts});
  }
  return run;
}

}  // namespace quorvel::skills
