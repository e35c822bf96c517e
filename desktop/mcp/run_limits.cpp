#include "mcp/run_limits.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/preferences.hpp"
#include "mcp/router.hpp"
#include "state/settings.hpp"

namespace quorvel::mcp {

QV_JSON_DEFINE(RunBudgetArgs)
QV_JSON_DEFINE(PostsPerLeadArgs)
QV_JSON_DEFINE(DailyLimitArgs)

Task<Done> set_run_budget(Server& server, RunBudgetArgs args) {
  return saved(server.state()->settings->set_run_budget(args.cents));
}
Task<Done> set_posts_per_lead(Server& server, PostsPerLeadArgs args) {
  return saved(server.state()->settings->set_posts_per_lead(args.posts));
}
Task<Done> set_daily_limit(Server& server, DailyLimitArgs args) {
  return saved(server.state()->settings->set_daily_limit(args.limit));
}

}  // namespace quorvel::mcp
