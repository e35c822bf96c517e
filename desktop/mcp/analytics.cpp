/*
 * Builds the catalogue rows that report spending and engagement. Each row joins a tool's name, the
 * description the assistant reads, and a call bound at compile time to one method of
 * state::Analytics, so no figure is worked out here. Three rows take `days` from UsageArgs and put
 * it through days_within before the service sees it; get_costs binds no argument, because its
 * periods are fixed.
 */
#include "mcp/analytics.hpp"

#include "app_state.hpp"
#include "mcp/answers.hpp"
#include "mcp/limits.hpp"
#include "mcp/main_tools.hpp"
#include "state/analytics.hpp"

namespace quorvel::mcp {

// The descriptions tell the assistant what the answers mean, so a name in backticks has to match
// the key the service writes, and a change to an answer needs its words changed here too. The tier
// bounds stand in two rows, get_coverage and get_analytics (active within 14 days, quiet 15 to 60,
// dormant older or never), and must be changed together.
std::vector<Route> analytics_tools() {
  // Several fields are derived, and the texts say how. `cumulativeUsd` adds up the tiers: if three
  // cost 1, 2 and 3 dollars it reads 1, 3 and 6, so a budget of 3 covers the first two in full.
  // `coveredPercent` rounds down, so 2 leads of 3 read 66 and 100 means the whole tier; a tier
  // with no leads has null, not 0. Three rows send the assistant on to set_run_budget, so renaming
  // that tool means editing them.
  return {
      tool("get_usage",
           "What was spent on Apify over the last `days` days: `runs` is each run, oldest first, with what Apify "
           "charged for checking its leads (`spentUsd`), against `budgetUsd`, what one run may spend as set now "
           "(set_run_budget); a run spent up to its budget left some leads for the next run. `research` is the "
           "profiles you researched each day, today last, and `lookups` the companies looked up on HarvestAPI each "
           "day (as each is followed, or looked up again), neither of which the run budget covers.",
           call<&state::Analytics::usage, via<&days_within, &UsageArgs::days>>),
      tool("get_coverage",
           "How far the run budget goes. `runs`: each run of the last `days` days, oldest first, and for each tier "
           "in the order runs check them (fresh: never checked; active: posted in the last 14 days; quiet: 15 to "
           "60; dormant: older or never) the leads `planned` and those `checked` before its budget ran out. "
           "`costs`: what checking each tier in full costs a run (`checkUsd` a lead, from what checks cost lately), "
           "`cumulativeUsd` adding the tiers before it, and how many of its leads `budgetUsd`, the run budget as "
           "set now, `covered` (`coveredPercent` of the tier, rounded down; null for a tier with no leads). When an "
           "important tier is under 100%, suggest a budget from its `cumulativeUsd` (set_run_budget); when every "
           "tier is at 100% with room to spare, a lower one. `stages`: each lead stage holding a lead now (new, "
           "warming, warm, invited, connected, messaged, converted, cold, abandoned), its `leads` and how many of "
           "them the runs `checked` over the same days; runs check the stages before a connection first, so a warm "
           "stage checked far below its leads means the budget is too low for it.",
           call<&state::Analytics::coverage, via<&days_within, &UsageArgs::days>>),
      tool("get_analytics",
           "How engagement went, per local day, oldest first, today last: `collected` activities, how many of them "
           "got a proposal (`proposed`), and what became of those so far, the furthest each got: `commented` (a "
           "comment or reply made on LinkedIn), `engaged` (a reaction or repost, no comment), `scheduled` "
           "(something waits to go out), `skipped` (settled with nothing done), `toReview`, `writing`, `failed` "
           "(writing failed). Each day counts what came of the activities collected that day, as they stand now. "
           "`leads` is the list of leads over the same days, counting only the leads on the list now: `funnel` "
           "narrows step by step, each step keeping only the leads of the one before: `listed`, `active` (posted "
           "or commented), `engaged` (the user reacted, reposted or commented), `responded` (the lead liked or "
           "replied to the user's comment); `comments` is of the leads the user commented on (`commented`), how "
           "many `responded`; `weeks` is the leads `added` and `removed` each local week, Sunday to Saturday, by "
           "its Sunday (`start`), oldest first, this week so far last. `tiers` is the leads on the list now in each "
           "tier, as runs order them (fresh: never checked; active: posted in the last 14 days; quiet: 15 to 60; "
           "dormant: older or never); `funnel.active` is not that tier but any activity over `days`.",
           call<&state::Analytics::analytics, via<&days_within, &UsageArgs::days>>),
      tool("get_costs",
               "What checking the leads costs on Apify against what it brings: `days` (the last 30), `weeks` (the "
               "last 12, Sunday to Saturday) and `months` (the last 12), each period oldest first, the current one "
               "so far last, from the first Apify priced a check. Each by its first local day (`start`): `spentUsd` "
               "on the checks started in it (a check's own charge, or its even share of a run that asked about every "
               "lead at once), `checked` leads, `active` leads (posted or commented in it), `responded` leads (liked "
               "or replied to the user's comment in it), `perActiveUsd` and `perRespondedUsd` (spent over each; null "
               "with none), and `silentUsd`, what checking the leads that were not active cost. Removed leads count "
               "too. When silent leads take most of the spend, suggest a lower run budget (set_run_budget) or "
               "removing leads that never post.",
               call<&state::Analytics::costs>),
  };
}

}  // namespace quorvel::mcp
