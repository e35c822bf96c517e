#include "state/projects.hpp"

#include <algorithm>

#include "transport/cloud.hpp"
#include "remote/projects.hpp"
#include "state/issues.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace {

}  // namespace

Task<Projects::ProjectPage> Projects::projects(std::vector<ProjectStatus> statuses, std::optional<std::string> from,
                                               std::uint32_t limit) {
  QV_CO_TRY(auto scope, shared_.scope());
  const auto size = std::clamp<std::uint32_t>(limit, 1, Issues::largest_page);
  co_return co_await remote::projects::list(scope, statuses, from, size);
}

// Every issue names its project, so a changed or removed one changes what issues show.
}  // namespace quorvel::state
