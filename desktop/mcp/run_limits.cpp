#include "mcp/run_limits.hpp"

#include "core/json/codec.hpp"

namespace quorvel::mcp {

QV_JSON_DEFINE(RunBudgetArgs)
QV_JSON_DEFINE(PostsPerLeadArgs)
QV_JSON_DEFINE(DailyLimitArgs)

}  // namespace quorvel::mcp
