#pragma once
// The spending and analytics tools' bodies, over the analytics service the window's reports use:
// the windowed ones bring `days` within 1 to 365 before they ask.

#include "core/analytics.hpp"
#include "core/costs.hpp"
#include "core/coverage.hpp"
#include "core/usage.hpp"
#include "mcp/limits.hpp"
#include "runtime/asio.hpp"

namespace quorvel::mcp {

class Server;

Task<core::usage::Usage> get_usage(Server& server, UsageArgs args);
Task<core::coverage::BudgetCoverage> get_coverage(Server& server, UsageArgs args);
Task<core::analytics::Analytics> get_analytics(Server& server, UsageArgs args);
Task<core::costs::Costs> get_costs(Server& server);

}  // namespace quorvel::mcp
