#pragma once
// The projects service: the organisation's projects, read afresh at every call. Adding one announces
// `projects`; changing or removing one announces `projects` and `issues`, for every issue names its
// project. A removal answers false when the server had none, and then announces nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/edits.hpp"
#include "core/issues/project.hpp"
#include "core/issues/requests.hpp"
#include "runtime/asio.hpp"
#include "state/issue_edits.hpp"

namespace quorvel::state {

struct Shared;

class Projects {
 public:
  using Project = core::issues::project::Project;
  using ProjectPage = core::issues::project::ProjectPage;
  using ProjectStatus = core::issues::project::ProjectStatus;
  using NewProject = core::issues::project::NewProject;
  using ProjectChange = core::issues::project::ProjectChange;

  // The page's lists ask for 50; a caller may ask for 1 to 100 (0 asks for 1, more for 100).
  static constexpr std::uint32_t page_size = 50;

  explicit Projects(Shared& shared) : shared_(shared) {}

  // Every status when the list is empty; its order and repeats go as given.
  Task<ProjectPage> projects(std::vector<ProjectStatus> statuses, std::optional<std::string> from, std::uint32_t limit);
  // "no such project" when the server has none.
  Task<Project> project(std::string id);
  Task<Project> add_project(NewProject project);
  // Sends the given fields alone, `description` included; "no such project" when the server has none.
  Task<Project> update_project(std::string id, ProjectChange change);
  Task<bool> remove_project(std::string id);
  // As Issues::edit_issue, on a project's description under the project's lock.
  Task<core::edits::Applied> edit_project(std::string id, std::vector<core::edits::Edit> edits);

 private:
  Shared& shared_;
  DescriptionLocks edit_locks_;
};

}  // namespace quorvel::state
