#include "mcp/analytics.hpp"

#include <utility>

#include "app_state.hpp"
#include "mcp/router.hpp"
#include "state/analytics.hpp"

namespace quorvel::mcp {

Task<core::usage::Usage> get_usage(Server& server, UsageArgs args) {
  auto sum = server.state()->analytics->usage(days_within(args.days));
  QV_CO_TRY(auto usage, co_await std::move(sum));
  co_return usage;
}

Task<core::coverage::BudgetCoverage> get_coverage(Server& server, UsageArgs args) {
  auto measure = server.state()->analytics->coverage(days_within(args.days));
  QV_CO_TRY(auto coverage, co_await std::move(measure));
  co_return coverage;
}

Task<core::analytics::Analytics> get_analytics(Server& server, UsageArgs args) {
  auto count = server.state()->analytics->analytics(days_within(args.days));
  QV_CO_TRY(auto analytics, co_await std::move(count));
  co_return analytics;
}

Task<core::costs::Costs> get_costs(Server& server) {
  auto sum = server.state()->analytics->costs();
  QV_CO_TRY(auto costs, co_await std::move(sum));
  co_return costs;
}

}  // namespace quorvel::mcp
