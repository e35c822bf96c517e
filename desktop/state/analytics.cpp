#include "state/analytics.hpp"

#include <memory>
#include <utility>

#include "analytics/calendar.hpp"
#include "analytics/engagement.hpp"
#include "transport/cloud.hpp"
#include "remote/analytics.hpp"
#include "runtime/at_once.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

Task<core::coverage::BudgetCoverage> Analytics::coverage(std::uint32_t days) {
  QV_CO_TRY(auto scope, shared_.scope());
  const auto since = quorvel::analytics::since_ms(quorvel::analytics::window_start(days));
  QV_CO_TRY(auto facts, co_await remote::analytics::coverage(scope, since));
  auto out = core::coverage::measure_coverage(facts.runs, facts.checks, facts.run_budget_cents);
  out.stages = std::move(facts.stages);
  co_return out;
}

Task<core::analytics::Analytics> Analytics::analytics(std::uint32_t days) {
  namespace calendar = quorvel::analytics;
  // Today is read once: the days end with it and the weeks end with its week.
  const auto today = calendar::local_today();
  const auto first = calendar::window_start(days, today);
  QV_CO_TRY(auto scope, shared_.scope());

  // The facts and the run order are under way together; the first to fail ends the other.
  auto facts_read = remote::analytics::engagement(scope, calendar::since_ms(first));
  auto order_read = shared_.run_order_snapshot();
  QV_CO_TRY(auto read, co_await runtime::both(std::move(facts_read), std::move(order_read)));
  auto& [facts, snapshot] = read;

  core::analytics::Analytics out;
  out.days = calendar::count_days(facts.collected, first, today);
  out.leads = calendar::count_leads(facts.standings, today);
  out.tiers = calendar::count_tiers(snapshot->order());
  out.stage_moves = std::move(facts.stage_moves);
  co_return out;
}

}  // namespace quorvel::state
