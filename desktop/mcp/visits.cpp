/*
 * Builds the router of the four visit tools. record_visits runs a coroutine here, because it has a
 * bound to check and a count to wrap into a record; the other three are bound with call<> straight
 * to methods of the visits service, with one field of a record as the argument or none.
 */
#include "mcp/visits.hpp"

#include <utility>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/answers.hpp"
#include "mcp/router.hpp"
#include "mcp/tool.hpp"
#include "state/visits.hpp"

namespace quorvel::mcp {

namespace visits {

// The header names the same four records with QV_JSON, so a record added there needs its line here
// too.
QV_JSON_DEFINE(VisitsArgs)
QV_JSON_DEFINE(MemberArgs)
QV_JSON_DEFINE(LinkedinPlanArgs)
QV_JSON_DEFINE(RecordedVisits)

}  // namespace visits

namespace {

using namespace visits;
using quorvel::core::fail;

Task<RecordedVisits> record_visits(Server& server, VisitsArgs args) {
  // Checked before the service is reached, so a call that is too large records nothing, not even
  // its first 500: 500 visits pass and 501 are refused. An empty list passes as well.
  if (args.visits.size() > most_visits) co_return fail(std::string(too_many_visits));
  // On failure QV_CO_TRY ends the coroutine with the service's error, so a count is returned only
  // after success. The visits are moved out here, so args.visits must not be read after this line.
  QV_CO_TRY(auto recorded, co_await server.state()->service<state::Visits>().record(std::move(args.visits)));
  co_return RecordedVisits{recorded};
}

}  // namespace

// The descriptions are listed to clients with the schemas, so a changed word or number in them
// changes what a client is told.
Router visits_tool_router() {
  return Router{
      tool("record_visits",
           "Records the LinkedIn pages the user's account viewed, as the Chrome extension saw each load: its address, "
           "`source` (`quorvel` for a page the extension opened for Quorvel, with its `origin`, `panel`, `window` or "
           "`agent`; `own` for the user's browsing), when it loaded, and an id the extension made, so a visit sent "
           "twice is recorded once. The user's own profile, pages off LinkedIn, and their own browsing while they "
           "don't count it, are left out. Returns how many were new. For the Chrome extension.",
           &record_visits),
      tool("count_visits",
           "How many LinkedIn profiles the user's account viewed in the last day, week and month (`profiles`: from "
           "`quorvel`, the pages Quorvel opened, and `own`, their browsing), against the limits of their LinkedIn plan "
           "(`plan`, null for none picked, which counts as `free`; `limits`, fixed by plan: free 60, 300, 1,000; "
           "premium 200, 1,000, 3,400; sales-navigator 400, 2,000, 6,800), with each period's `levels` (`calm`, "
           "`near` from 80%, `over` from 100%) and the `worst`; `byKind`, every kind of page (profiles, posts, "
           "companies, people searches, the feed, messages, other) by source; and `days`, the last 30 days' profiles "
           "in the user's time zone. LinkedIn warns accounts that view too many profiles: check this before "
           "suggesting the user open more.",
           call<&state::Visits::counts>),
      tool("count_member_visits",
           "The same counts as count_visits, for another member of the org (by `memberId`, as list_org_members gives "
           "it): counts only, never the pages they viewed. Only an org's admins can.",
           call<&state::Visits::member_counts, &MemberArgs::member_id>),
      tool("set_linkedin_plan",
           "Sets the user's LinkedIn subscription (`free`, `premium` or `sales-navigator`), which sets the limits "
           "their profile views are weighed against; null forgets it, which weighs them as `free`, the safest. Only "
           "when the user says which plan they are on.",
           call<&state::Visits::set_linkedin_plan, &LinkedinPlanArgs::plan>, said<"Saved.">),
  };
}

}  // namespace quorvel::mcp
