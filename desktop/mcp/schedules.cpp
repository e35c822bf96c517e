/*
 * Registers the schedule tools and holds the body of the one that needs more than a forwarded
 * call. The route table ties each name and description either to a method of the Engagements
 * service or to list_schedules. Listing asks that service for a page under a bounded limit, then
 * trims it to the answer budget before it goes back to the caller.
 */
#include "mcp/schedules.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "core/review.hpp"
#include "mcp/answers.hpp"
#include "mcp/main_tools.hpp"
#include "mcp/router.hpp"
#include "state/engagements.hpp"

namespace quorvel::mcp {

namespace review = quorvel::core::review;

QV_JSON_DEFINE(ScheduleEngagementArgs)
QV_JSON_DEFINE(ScheduleArgs)
QV_JSON_DEFINE(SchedulesArgs)

Task<review::SchedulePage> list_schedules(Server& server, SchedulesArgs args) {
  // args is the coroutine's own copy, so its statuses and cursor can be moved out. page_limit
  // turns a missing limit into 50 and holds a given one within 1 to 100.
  auto read =
      server.state()->service<state::Engagements>().schedules_page(std::move(args.statuses), std::move(args.cursor),
                                                                   page_limit(args.limit));
  // A failed read ends here with its error, so the cut below works on a page that was really read.
  QV_CO_TRY(auto page, co_await std::move(read));
  co_return fit_schedules(std::move(page));
}

review::SchedulePage fit_schedules(review::SchedulePage page, std::size_t budget) {
  // When cards are cut, next becomes the id of the first schedule left out, even if the server had
  // named no next page. A page that fits keeps the server's next.
  fit::page(page.schedules, page.next, [](const review::ScheduleCard& card) { return card.schedule.id; }, budget);
  return page;
}

// In each call<...> the service method comes first, then the argument fields in the order of its
// parameters; reordering the fields changes what is passed where. said<...> answers with a fixed
// message in place of the method's result.
std::vector<Route> schedules_tools() {
  return {
      tool("schedule_engagement",
           "Schedules the engagement the user chose for a lead's activity (by its id from review or get_activity), "
           "for the app to send through Zezarir: a reaction to the post (null for none), whether to repost it, and "
           "the comment, or the reply to a lead's comment (null for none), as the user wants it worded. Each part "
           "goes in the paced queue, a random gap after the one before, at any hour; with now true, all of it goes "
           "out at once instead. Nothing is written on the proposal, which stays what you proposed. Refused while "
           "scheduling is off, for a reaction or repost on a lead's comment, and for nothing chosen. Only what the "
           "user approves.",
           call<&state::Engagements::schedule, &ScheduleEngagementArgs::activity_id, &ScheduleEngagementArgs::engage,
                &ScheduleEngagementArgs::now>),
      tool("list_schedules",
           "Lists what the app will send or sent through Zezarir, each schedule with the activity it engages with, "
           "filtered by status: 'scheduled' and 'sending' (the queue, soonest first), 'done' (published, latest "
           "first, with the engagement it made), 'failed' (with its error), 'cancelled'. A page at a time: pass a "
           "page's `next` as `cursor` for the next one; `next` is null after the last.",
           &list_schedules),
      tool("retry_schedule",
           "Sends a failed schedule again (by its id from list_schedules): what it held is scheduled anew, due now, "
           "and goes out next, paced as everything is. Refused for one that did not fail, or whose part was made "
           "since. Only when the user asks.",
           call<&state::Engagements::retry_schedule, &ScheduleArgs::schedule_id>, said<"Scheduled again.">),
      tool("cancel_schedule",
           "Cancels a schedule still waiting (by its id from list_schedules): it will not go out. Refused once it is "
           "being sent or finished. Only when the user asks.",
           call<&state::Engagements::cancel_schedule, &ScheduleArgs::schedule_id>, said<"Cancelled.">),
  };
}

}  // namespace quorvel::mcp
