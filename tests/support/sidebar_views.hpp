/*
 * Gives the window tests one fixed table of sidebar rows, each paired with the name to expect once
 * it is pressed.
 */
#pragma once
// The sidebar's views as the window tests walk them: the row to press and the name the trail then
// ends with.

#include <string>
#include <vector>

namespace quorvel::testing {

struct SidebarView {
  std::string row;
  std::string shown;
};

// The two strings differ where a row leads to a view of another name: Activities shows To review,
// and Work shows My issues.
inline const std::vector<SidebarView>& sidebar_views() {
  // Built once, on the first call, and kept until the program ends, so a caller may hold on to the
  // reference.
  static const std::vector<SidebarView> views = {
      {"Agent", "Agent"},          {"Leads", "Leads"},         {"Companies", "Companies"}, {"Activities", "To review"},
      {"Schedules", "Queue"},      {"Runs", "Runs"},           {"Analytics", "Analytics"}, {"Content", "Ideas"},
      {"Drafts", "Drafts"},        {"Scheduled", "Scheduled"}, {"Published", "Published"}, {"Insights", "Insights"},
      {"Refs", "Refs"},            {"Assets", "Assets"},       {"Channels", "Channels"},   {"Strategy", "Strategy"},
      {"Work", "My issues"},       {"Active", "Active"},       {"Backlog", "Backlog"},     {"All issues", "All issues"},
      {"Projects", "Projects"},    {"Settings", "Account"},    {"Org", "Org"},             {"Collection", "Collection"},
      {"LinkedIn health", "LinkedIn health"}, {"Publishing", "Publishing"}, {"Zezarir", "Zezarir"}, {"AI", "AI"},
      {"Skills", "Skills"},        {"GitHub", "GitHub"},       {"App", "App"},
  };
  return views;
}

}  // namespace quorvel::testing
