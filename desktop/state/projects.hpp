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
#include "state/through.hpp"
#include "remote/projects.hpp"
#include "core/topics.hpp"
#include "state/issues.hpp"

namespace quorvel::state {

struct Shared;

class Projects {
 public:
  static constexpr char no_such_project[] = "no such project";
  using ProjectPage = core::issues::project::ProjectPage;
  using ProjectStatus = core::issues::project::ProjectStatus;
  using ProjectChange = core::issues::project::ProjectChange;

  // The page's lists ask for 50; a caller may ask for 1 to 100 (0 asks for 1, more for 100).
  static constexpr std::uint32_t page_size = 50;

  explicit Projects(Shared& shared) : shared_(shared) {}

  // Every status when the list is empty; its order and repeats go as given.
  Task<ProjectPage> projects(std::vector<ProjectStatus> statuses, std::optional<std::string> from, std::uint32_t limit);
  // As Issues::edit_issue, on a project's description under the project's lock.
  Task<core::edits::Applied> edit_project(std::string id, std::vector<core::edits::Edit> edits);

 private:
  Shared& shared_;
  DescriptionLocks edit_locks_;

  using Topic = core::Topic;

 public:
  // The use-cases that are one call to the server, after the state they are made with.
  // "no such project" when the server has none.
  Through<remote::projects::project, Found<no_such_project>> project{shared_};
  Through<remote::projects::remove, Announce<Topic::projects, Topic::issues>> remove_project{shared_};
  Through<remote::projects::add, Settled<nullptr, Topic::projects>> add_project{shared_};
  // Sends the given fields alone, `description` included; "no such project" when the server has none.
  Through<remote::projects::update, Settled<no_such_project, Topic::projects, Topic::issues>> update_project{shared_};
};

}  // namespace quorvel::state
