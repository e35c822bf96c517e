/*
 * Turns a fixed table of tool names and domain functions into the main catalogue's routes and its
 * router. The table is checked twice: at compile time for its length and for repeated names, and
 * at run time against the rows the domains really make. The run-time check works in two passes,
 * one that gathers the rows by name and one that moves them out in the table's order, so a tool's
 * place depends on its line here and not on its place in its domain. A mismatch throws rather than
 * yielding a catalogue with a tool missing or doubled.
 */
#include "mcp/main_router.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "mcp/main_tools.hpp"

namespace quorvel::mcp {

namespace {

// The catalogue's tools in their order of registration, each with the domain whose file holds its row.
// A new tool takes one line here, and its row in its domain's file.
constexpr std::array main_order = std::to_array<Listed>({
    {"get_status", account_tools},
    {"get_account", account_tools},
    {"list_org_members", account_tools},
    {"update_account", account_tools},
    {"set_picture", account_tools},
    {"list_runs", runs_tools},
    {"list_leads", leads_tools},
    {"get_lead_profile", leads_tools},
    {"list_lead_activities", leads_tools},
    {"count_leads", leads_tools},
    {"find_lead", leads_tools},
    {"add_leads", leads_tools},
    {"list_blocklist", leads_tools},
    {"block_profiles", leads_tools},
    {"unblock_profile", leads_tools},
    {"remove_lead", leads_tools},
    {"remove_leads", leads_tools},
    {"archive_leads", leads_tools},
    {"unarchive_leads", leads_tools},
    {"list_archived_leads", leads_tools},
    {"assign_leads", leads_tools},
    {"get_activity", activities_tools},
    {"count_activity", activities_tools},
    {"get_activity_item", activities_tools},
    {"view_activity_media", activities_tools},
    {"get_run", runs_tools},
    {"list_run_checks", runs_tools},
    {"run_now", runs_tools},
    {"end_run", runs_tools},
    {"check_for_update", logs_tools},
    {"get_logs", logs_tools},
    {"install_update", logs_tools},
    {"set_apify_token", keys_tools},
    {"set_zezarir_key", keys_tools},
    {"list_zezarir_connections", keys_tools},
    {"set_zezarir_platform", keys_tools},
    {"get_knowledge", knowledge_tools},
    {"set_instructions", knowledge_tools},
    {"get_importance_levels", preferences_tools},
    {"set_importance_levels", preferences_tools},
    {"list_tags", tags_tools},
    {"add_tag", tags_tools},
    {"update_tag", tags_tools},
    {"set_priority_tags", tags_tools},
    {"remove_tag", tags_tools},
    {"research_profile", research_tools},
    {"set_activity_importance", tags_tools},
    {"set_activity_tags", tags_tools},
    {"add_knowledge_folder", knowledge_tools},
    {"remove_knowledge_folder", knowledge_tools},
    {"add_knowledge_file", knowledge_tools},
    {"remove_knowledge_file", knowledge_tools},
    {"add_link", knowledge_tools},
    {"refresh_link", knowledge_tools},
    {"remove_link", knowledge_tools},
    {"download_chrome_extension", extension_tools},
    {"check_extension", extension_tools},
    {"set_launch_at_login", preferences_tools},
    {"get_usage", analytics_tools},
    {"get_coverage", analytics_tools},
    {"get_analytics", analytics_tools},
    {"get_costs", analytics_tools},
    {"set_collect_comments", preferences_tools},
    {"set_mock_zezarir", preferences_tools},
    {"set_default_owner", preferences_tools},
    {"set_auto_react", preferences_tools},
    {"set_auto_repost", preferences_tools},
    {"set_model", preferences_tools},
    {"set_effort", preferences_tools},
    {"set_scheduling", preferences_tools},
    {"set_auto_run", preferences_tools},
    {"set_advanced", preferences_tools},
    {"get_proposal_transcript", proposals_tools},
    {"set_run_budget", run_limits_tools},
    {"set_posts_per_lead", run_limits_tools},
    {"set_daily_limit", run_limits_tools},
    {"list_proposals", proposals_tools},
    {"get_proposal", proposals_tools},
    {"get_activity_proposal", proposals_tools},
    {"record_engagement", engagements_tools},
    {"list_engagements", engagements_tools},
    {"complete_replies", engagements_tools},
    {"record_profile_views", profile_views_tools},
    {"profile_viewers", profile_views_tools},
    {"list_profile_views", profile_views_tools},
    {"list_channels", channels_tools},
    {"set_channel_owner", channels_tools},
    {"list_responses", engagements_tools},
    {"delete_engagement", engagements_tools},
    {"review", review_tools},
    {"list_snoozed", review_tools},
    {"snooze_activity", review_tools},
    {"wake_activity", review_tools},
    {"count_to_review", review_tools},
    {"activities_for_comments", review_tools},
    {"settle_activity", review_tools},
    {"list_archived", review_tools},
    {"archive_activity", review_tools},
    {"unarchive_activity", review_tools},
    {"delete_activity", review_tools},
    {"schedule_engagement", schedules_tools},
    {"schedule_activities", bulk_tools},
    {"settle_activities", bulk_tools},
    {"snooze_activities", bulk_tools},
    {"archive_activities", bulk_tools},
    {"cancel_schedules", bulk_tools},
    {"cancel_proposals", bulk_tools},
    {"retry_schedules", bulk_tools},
    {"list_schedules", schedules_tools},
    {"retry_schedule", schedules_tools},
    {"cancel_schedule", schedules_tools},
    {"record_by_hand_on_activity", engagements_tools},
    {"record_response", engagements_tools},
    {"retry_proposal", proposals_tools},
    {"get_lead_notes", notes_tools},
    {"add_lead_note", notes_tools},
    {"remove_lead_note", notes_tools},
    {"update_lead_note", notes_tools},
    {"revise_proposal", proposals_tools},
    {"suggest_proposal", proposals_tools},
});

// Compares each name with those after it, so a pair is looked at once. The cost is quadratic but
// is paid by the compiler, since the result is used in a static_assert.
constexpr bool names_are_unique() {
  for (std::size_t i = 0; i < main_order.size(); ++i)
    for (std::size_t j = i + 1; j < main_order.size(); ++j)
      if (main_order[i].name == main_order[j].name) return false;
  return true;
}

// std::to_array takes the array's length from the lines given, so a line added or dropped changes
// the size without a word. This makes such a change deliberate: the number has to be changed with
// the table.
static_assert(main_order.size() == 120, "the main catalogue has 120 tools");
static_assert(names_are_unique(), "a tool is listed twice in the main catalogue");

using DomainRows = std::vector<Route> (*)();

// A row a domain has made, waiting to be placed. The domain is kept beside it so that a line
// naming the right tool under the wrong domain can be told from a correct one.
struct Made {
  DomainRows domain;
  std::optional<Route> route;  // empty once placed
};

// Never returns, which lets the callers go on to use an iterator or an optional right after the
// check that guards it.
[[noreturn]] void refuse(std::string_view name, std::string_view why) {
  throw std::logic_error("the MCP tool `" + std::string(name) + "` " + std::string(why));
}

}  // namespace

// The first pass fills `made`, the second empties it in the order asked for, and whatever is left
// at the end was never listed. An empty order gives an empty result, as no domain is then called.
std::vector<Route> routes_in_order(std::span<const Listed> order) {
  std::vector<DomainRows> domains;
  std::map<std::string, Made, std::less<>> made;
  for (const Listed& listed : order) {
    // A domain appears on many lines but its function may run only once here: a second run would
    // make the same names again and be refused as registered twice. Domains are told apart by
    // function address.
    if (std::ranges::find(domains, listed.domain) != domains.end()) continue;
    domains.push_back(listed.domain);
    for (Route& route : listed.domain()) {
      // Copied before the route is moved. The Made argument is built before try_emplace runs, so a
      // key taken from `route.tool.name` would by then be read from a moved-from string; the error
      // below needs the name too.
      std::string name = route.tool.name;
      // try_emplace leaves an existing entry as it is and reports false, which here means that two
      // rows, of one domain or of two, share a name.
      if (!made.try_emplace(name, Made{listed.domain, std::move(route)}).second) refuse(name, "is registered twice");
    }
  }
  std::vector<Route> routes;
  routes.reserve(order.size());
  for (const Listed& listed : order) {
    // The map's std::less<> allows a search by string_view without building a std::string for it.
    auto it = made.find(listed.name);
    // The end test has to come first, as the second half reads through the iterator.
    if (it == made.end() || it->second.domain != listed.domain) refuse(listed.name, "is not among its domain's rows");
    // The entry stays in the map after its route is placed, so an empty optional means an earlier
    // line took it. That is how a repeated tool is told from an unknown one.
    if (!it->second.route) refuse(listed.name, "is listed twice");
    routes.push_back(std::move(*it->second.route));
    // Moving out of an optional leaves it holding a moved-from route. Without the reset a second
    // listing would pass the check above, and the last loop would report each placed tool as
    // unlisted.
    it->second.route.reset();
  }
  // The map is sorted by name, so with several rows left over the error names the first in that
  // order.
  for (const auto& [name, row] : made)
    if (row.route) refuse(name, "is not listed in the catalogue's order");
  return routes;
}

// The span points into an array with static storage, so it stays valid after the call.
std::span<const Listed> catalogue_order() { return main_order; }

// Runs the domains anew at each call; the result belongs to the caller.
std::vector<Route> main_tool_routes() { return routes_in_order(main_order); }

// The static local is initialised once even when threads race to the first call. If building it
// throws, it counts as not built and the next call tries again.
const Router& main_tool_router() {
  static const Router router(main_tool_routes());
  return router;
}

}  // namespace quorvel::mcp
