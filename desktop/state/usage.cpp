#include "state/analytics.hpp"

#include "analytics/calendar.hpp"
#include "analytics/usage.hpp"
#include "transport/cloud.hpp"
#include "remote/analytics.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace calendar = quorvel::analytics;

Task<core::usage::Usage> Analytics::usage(std::uint32_t days) {
  // The window's days are settled before anything is sent, from one reading of today.
  const auto today = calendar::local_today();
  const auto first = calendar::window_start(days, today);
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto facts, co_await remote::analytics::usage(scope, calendar::since_ms(first)));
  co_return calendar::usage_of(std::move(facts), first, today);
}

}  // namespace quorvel::state
