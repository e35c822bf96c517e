/*
 * Builds the rows that offer the bulk actions on lead activities, schedules and proposals as
 * callable tools. bulk_tools() pairs a tool name, and the text its caller reads, with a member
 * function of a state service and pointers to the fields of one argument record. A call's JSON is
 * read into that record, and those fields are then what the service function is given. Nothing
 * here keeps state, so a change of behaviour belongs in the services, and a change of accepted
 * arguments in the records of mcp/bulk.hpp.
 */
#include "mcp/bulk.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/main_tools.hpp"
#include "state/bulk.hpp"
#include "state/proposals.hpp"

namespace quorvel::mcp {

// These go with the QV_JSON lines in the header, one for each of the four argument records, and a
// new record needs its line in both places. They stand in this source file because it includes the
// codec header, which mcp/bulk.hpp itself does not.
QV_JSON_DEFINE(SchedulesBulkArgs)
QV_JSON_DEFINE(ProposalsBulkArgs)
QV_JSON_DEFINE(ActivitiesArgs)
QV_JSON_DEFINE(ScheduleActivitiesArgs)

std::vector<Route> bulk_tools() {
  // The field pointers stand in the order in which the service function takes them. There are two
  // kinds of answer: schedule_activities and retry_schedules take at most 100 per call and return
  // ids in `done` plus a `remaining` count (150 asked leaves 50), while the others take the whole
  // selection at once and return `done` as a number, which is why their texts forbid calling
  // again. The texts state limits that the services keep, so the two have to change together.
  // cancel_proposals is the one row served by state::Proposals instead of state::Bulk.
  return {
      tool("schedule_activities",
           "Schedules many lead activities at once in the paced queue, as schedule_engagement does one: those "
           "waiting for review at one importance (or all of them), or those named by id. Each gets `engage` if "
           "given (e.g. only a like for all), else what you suggested for it (its suggested reaction, then the "
           "repost or your pick of a comment). With `settle` true, each one scheduled also leaves the review. Taken "
           "from the review, an activity with something scheduled or sent already is left out. Acts on at most 100 "
           "per call: `remaining` says how many more there are, to call again for. Returns the ids `done` and those "
           "`skipped` with why (Claude proposed nothing yet, scheduling off, all of it scheduled already). Use it "
           "whenever the user asks to schedule several or all of something; only what the user asks for.",
           call<&state::Bulk::schedule_activities, &ScheduleActivitiesArgs::activities, &ScheduleActivitiesArgs::engage,
                &ScheduleActivitiesArgs::settle>),
      tool("settle_activities",
           "Settles many lead activities at once, as settle_activity does one: those waiting for review at one "
           "importance (or all of them), or those named by id (on any shelf); each leaves the review, and what is "
           "still scheduled for it goes out all the same. All of them in one call, however many (thousands "
           "included): never call it again for the same ones. Returns how many were settled (`done`, a count) and, "
           "of those named by id, those `skipped` with why. Only when the user asks.",
           call<&state::Bulk::settle_activities, &ActivitiesArgs::activities>),
      tool("snooze_activities",
           "Snoozes many lead activities at once out of the review until tomorrow, as snooze_activity does one: "
           "those waiting for review at one importance (or all of them), or those named by id. All of them in one "
           "call, however many (thousands included): never call it again for the same ones. Returns how many were "
           "snoozed (`done`, a count) and, of those named by id, those `skipped` with why. Only when the user asks.",
           call<&state::Bulk::snooze_activities, &ActivitiesArgs::activities>),
      tool("archive_activities",
           "Archives many lead activities at once out of the review, onto the Archived shelf until unarchived or "
           "deleted, as archive_activity does one: those waiting for review at one importance (or all of them), or "
           "those named by id. All of them in one call, however many (thousands included): never call it again for "
           "the same ones, and never archive_activity them one by one. Returns how many were archived (`done`, a "
           "count) and, of those named by id, those `skipped` with why (another member's, settled, deleted or "
           "archived already). Only when the user asks.",
           call<&state::Bulk::archive_activities, &ActivitiesArgs::activities>),
      tool("cancel_schedules",
           "Cancels many schedules still waiting at once, as cancel_schedule does one: every one in the queue (`{ "
           "\"from\": \"all\" }`), or those named by id (list_schedules); none of them goes out. All of them in one "
           "call, however many: never call it again for the same ones. Returns how many were cancelled (`done`, a "
           "count) and, of those named by id, those `skipped` with why (being sent, or finished). Only when the user "
           "asks.",
           call<&state::Bulk::cancel_schedules, &SchedulesBulkArgs::schedules>),
      tool("cancel_proposals",
           "Cancels many proposals not written yet at once: every one waiting to be written or being written (`{ "
           "\"from\": \"all\" }`), or those named by id (list_proposals with 'writing'); none of them is written, and "
           "one being written stops. All of them in one call, however many: never call it again for the same ones. "
           "Returns how many were cancelled (`done`, a count) and, of those named by id, those `skipped` with why "
           "(written, failed, or cancelled already). retry_proposal writes a cancelled one again. Only when the user "
           "asks.",
           call<&state::Proposals::cancel, &ProposalsBulkArgs::proposals>),
      tool("retry_schedules",
           "Sends many failed schedules again at once, as retry_schedule does one, each due now and paced as "
           "everything is: every failure worth retrying (`{ \"from\": \"all\" }`: the latest failure of each part "
           "not waiting to go out again), or those named by id (list_schedules with 'failed'). At most 100 per "
           "call: `remaining` says how many more there are, to call again for. Returns the ids `done` and those "
           "`skipped` with why. Only when the user asks.",
           call<&state::Bulk::retry_schedules, &SchedulesBulkArgs::schedules>),
  };
}

}  // namespace quorvel::mcp
