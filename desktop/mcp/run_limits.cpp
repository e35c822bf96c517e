/*
 * Offers three settings as tools, each made of a name, a description for the model and a setter of
 * state::Settings. The call passes one member of the parsed arguments to that setter, and a
 * success is answered with a fixed sentence.
 */
#include "mcp/run_limits.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/answers.hpp"
#include "mcp/main_tools.hpp"
#include "state/settings.hpp"

namespace quorvel::mcp {

// Each name here pairs with a QV_JSON line in the header; a new argument type needs both.
QV_JSON_DEFINE(RunBudgetArgs)
QV_JSON_DEFINE(PostsPerLeadArgs)
QV_JSON_DEFINE(DailyLimitArgs)

std::vector<Route> run_limits_tools() {
  // The ranges in these texts only inform the model; the setters enforce them, so a changed bound
  // has to be changed in both places and in the field's description. The daily limit's example is
  // 3 + 3 + 3 + 1 = 10, hence four days.
  return {
      tool("set_run_budget",
          "Sets what one run may spend on Apify, in US cents (100 for $1.00, from 10 to 5000); every run, "
          "scheduled or manual, starts with all of it. Checking a lead costs about $0.001 when it posted nothing "
          "new and $0.002 a post; once a run's budget is spent, the leads it did not reach go first in the next "
          "run. get_status's `runBudgetCents` is the current one; get_coverage's `costs` say what each tier "
          "needs. Only when the user asks.",
          call<&state::Settings::set_run_budget, &RunBudgetArgs::cents>, said<"Saved.">),
      tool("set_posts_per_lead",
          "Sets the most posts one run collects of each lead, its latest, from 1 to 30; older ones since its last "
          "check are left out. Each post costs about $0.002 on Apify, so fewer stretch the run budget to more "
          "leads. get_status's `postsPerLead` is the current one. Only when the user asks.",
          call<&state::Settings::set_posts_per_lead, &PostsPerLeadArgs::posts>, said<"Saved.">),
      tool("set_daily_limit",
          "Sets the most proposals of one lead (person) that go out on LinkedIn a day through the queue, or "
          "removes the limit with null. A proposal counts on each day one of its parts (reaction, repost, "
          "comment) is due or made; the rest wait for the next day with room, e.g. 10 queued for one lead with a "
          "limit of 3 go out over 4 days. Sending now (schedule_engagement with `now`) is not held to it. "
          "get_status's `dailyLimit` is the current one. Only when the user asks.",
          call<&state::Settings::set_daily_limit, &DailyLimitArgs::limit>, said<"Saved.">),
  };
}

}  // namespace quorvel::mcp
