#include "state/projects.hpp"

#include <algorithm>

#include "transport/cloud.hpp"
#include "remote/projects.hpp"
#include "state/issues.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

using quorvel::core::fail;
using quorvel::core::Topic;

namespace {

}  // namespace

Task<Projects::ProjectPage> Projects::projects(std::vector<ProjectStatus> statuses, std::optional<std::string> from,
                                               std::uint32_t limit) {
  QV_CO_TRY(auto scope, shared_.scope());
  const auto size = std::clamp<std::uint32_t>(limit, 1, Issues::largest_page);
  co_return co_await remote::projects::list(scope, statuses, from, size);
}

Task<Projects::Project> Projects::add_project(NewProject project) {
  QV_CO_TRY(auto scope, shared_.scope());
  auto outcome = co_await remote::projects::add(scope, project);
  co_return settle_write(shared_.announce, scope, std::move(outcome), {Topic::projects});
}

// Every issue names its project, so a changed or removed one changes what issues show.
Task<Projects::Project> Projects::update_project(std::string id, ProjectChange change) {
  QV_CO_TRY(auto scope, shared_.scope());
  auto outcome = co_await remote::projects::update(scope, id, change);
  co_return settle_write(shared_.announce, scope, std::move(outcome), {Topic::projects, Topic::issues},
                         no_such_project);
}

}  // namespace quorvel::state
