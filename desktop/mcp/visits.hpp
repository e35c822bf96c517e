#pragma once
// The visit tools: the pages the browser extension saw loaded, passed on to the API as they came,
// and the member's visit counts and LinkedIn plan, each through the visits service the page's
// commands use. The one rule of their own is the bound on visits in one call.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"
#include "core/visits.hpp"

namespace quorvel::mcp {

class Router;

namespace visits {

namespace json = quorvel::core::json;

// At most five batches for the server in one call.
inline constexpr std::size_t most_visits = 500;
inline constexpr std::string_view too_many_visits = "send at most 500 visits at once";

struct VisitsArgs {
  std::vector<core::visits::SentVisit> visits;
  static constexpr auto describe() {
    return json::record<VisitsArgs>("", json::field<&VisitsArgs::visits>("visits", "The visits to record, at most 500 at once."))
        .closed();
  }
};
QV_JSON(VisitsArgs);

struct MemberArgs {
  std::string member_id;
  static constexpr auto describe() {
    return json::record<MemberArgs>(
               "", json::field<&MemberArgs::member_id>("memberId", "The member's user id, as list_org_members gives it."))
        .closed();
  }
};
QV_JSON(MemberArgs);

struct LinkedinPlanArgs {
  std::optional<core::visits::LinkedinPlan> plan;
  static constexpr auto describe() {
    return json::record<LinkedinPlanArgs>(
               "", json::field<&LinkedinPlanArgs::plan>(
                       "plan", "The user's LinkedIn subscription; null forgets it, which weighs them as `free`."))
        .closed();
  }
};
QV_JSON(LinkedinPlanArgs);

struct RecordedVisits {
  json::usize recorded = 0;
  static constexpr auto describe() {
    return json::record<RecordedVisits>(
        "", json::field<&RecordedVisits::recorded>("recorded",
                                                   "How many of the visits sent were new, as record_visits returns it."));
  }
};
QV_JSON(RecordedVisits);

}  // namespace visits

// record_visits, count_visits, count_member_visits and set_linkedin_plan, in this order.
Router visits_tool_router();

}  // namespace quorvel::mcp
