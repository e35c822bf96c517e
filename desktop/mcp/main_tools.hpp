#pragma once
// The main catalogue's tools, each domain's rows in its own mcp/<domain>.cpp, and the order they are
// registered in, which main_router.cpp keeps in one table.

#include <span>
#include <string_view>
#include <vector>

#include "mcp/router.hpp"  // the rows bound to a service reach it through the Server

namespace quorvel::mcp {

// Each domain's rows, as its file defines them.

// Where the monitor stands, who is signed in, their name and picture, and an org's members.
std::vector<Route> account_tools();
// The runs: the list, one run in detail, its checks, starting one and ending one.
std::vector<Route> runs_tools();
// The lead list: reading, counting and finding leads, keeping the list and the blocklist.
std::vector<Route> leads_tools();
// The activity feed: a page of it, its counts, one item whole and what its post shows.
std::vector<Route> activities_tools();
// Updating the app and reading its event log.
std::vector<Route> logs_tools();
// The Apify token, the Zezarir key and the LinkedIn account schedules are sent as.
std::vector<Route> keys_tools();
// What the AI engine knows: the instructions, the member's folders, their files and links.
std::vector<Route> knowledge_tools();
// The settings: the importance levels, starting at login, the switches, the model and effort.
std::vector<Route> preferences_tools();
// The activity tags, and one activity's importance and tags.
std::vector<Route> tags_tools();
// Researching a LinkedIn profile live.
std::vector<Route> research_tools();
// The Chrome extension's copy and its version.
std::vector<Route> extension_tools();
// What was spent, how far the run budget goes, and how engagement went.
std::vector<Route> analytics_tools();
// The proposals: listing and reading them, a transcript, retrying and changing one.
std::vector<Route> proposals_tools();
// What a run may spend, how many posts it collects of a lead, and a lead's daily limit.
std::vector<Route> run_limits_tools();
// Engagements made by hand, an activity's engagements and the responses to the member's comments.
std::vector<Route> engagements_tools();
// The views of the member's own LinkedIn profile.
std::vector<Route> profile_views_tools();
// The org's channels and whose each is.
std::vector<Route> channels_tools();
// The review's shelves and the actions on one activity.
std::vector<Route> review_tools();
// Scheduling one engagement, and the schedules: the list, a retry and a cancel.
std::vector<Route> schedules_tools();
// The bulk actions over many activities, schedules or proposals.
std::vector<Route> bulk_tools();
// A lead's notes.
std::vector<Route> notes_tools();

// One line of the catalogue's order: a tool, and the domain whose rows hold it.
struct Listed {
  std::string_view name;
  std::vector<Route> (*domain)();
};

// The routes of the tools listed, in the order listed, each domain's rows made once. A listed tool
// that its domain's rows lack, a tool listed twice or a row left unlisted is a programming error:
// std::logic_error naming the tool.
std::vector<Route> routes_in_order(std::span<const Listed> order);

}  // namespace quorvel::mcp
