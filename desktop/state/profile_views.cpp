/*
 * Records viewers of the member's profile on the server, after checking that each view says how
 * coarse its time is.
 */
#include "state/profile_views.hpp"

#include <algorithm>

#include "remote/views.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace records = quorvel::core::profile_views;
using quorvel::core::fail;

Task<std::vector<records::LeadViews>> ProfileViews::record(std::vector<records::Viewer> viewers) {
  // One viewer below 1 refuses the whole list, and the message names the first such profile.
  auto vague = std::ranges::find_if(viewers, [](const records::Viewer& viewer) { return viewer.precision < 1; });
  if (vague != viewers.end())
    co_return fail("the view by " + vague->profile + " has no precision: give the unit its time is rounded to");
  QV_CO_TRY(auto scope, shared_.scope());
  co_return co_await remote::views::record(scope, viewers);
}

}  // namespace quorvel::state
