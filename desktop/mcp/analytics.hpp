#pragma once
// The spending and analytics tools' bodies, over the analytics service the window's reports use:
// each brings the window of `days` within 1 to 365 before it asks.

#include "core/analytics.hpp"
#include "core/coverage.hpp"
#include "mcp/limits.hpp"
#include "runtime/asio.hpp"

namespace quorvel::mcp {

class Server;

Task<core::coverage::BudgetCoverage> get_coverage(Server& server, UsageArgs args);
Task<core::analytics::Analytics> get_analytics(Server& server, UsageArgs args);

}  // namespace quorvel::mcp
