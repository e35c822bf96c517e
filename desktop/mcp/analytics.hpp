#pragma once
// The spending and analytics tools' arguments. Their rows (analytics.cpp) bind the analytics service
// the window's reports use, the windowed ones bringing `days` within 1 to 365 (days_within) first.

#include "core/analytics.hpp"
#include "core/costs.hpp"
#include "core/coverage.hpp"
#include "core/usage.hpp"
#include "mcp/limits.hpp"
#include "runtime/asio.hpp"

namespace quorvel::mcp {

class Server;

}  // namespace quorvel::mcp
