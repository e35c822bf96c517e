/*
 * Builds the router of the stage tools, which ties each tool's name and description to a method of
 * the `state::Stages` service. A call's arguments are read into one of the argument records, the
 * named fields are handed to the method, and its answer goes back as the tool's result or is
 * replaced by a fixed sentence. `record_connections` has a function of its own, because it checks
 * a limit first and wraps a bare count into a record.
 */
#include "mcp/stages.hpp"

#include "app_state.hpp"
#include "core/chats.hpp"
#include "core/json/codec.hpp"
#include "core/search.hpp"
#include "core/stages/lead_stage.hpp"
#include "mcp/answers.hpp"
#include "mcp/router.hpp"
#include "state/stages.hpp"

namespace quorvel::mcp {

namespace stages {

// The header declares the JSON support of these records with `QV_JSON`; the matching definitions
// stand here, in the records' own namespace. A new argument record needs both.
QV_JSON_DEFINE(LeadStageArgs)
QV_JSON_DEFINE(ReadingsArgs)
QV_JSON_DEFINE(LeadMarksArgs)
QV_JSON_DEFINE(LeadsToConnectArgs)
QV_JSON_DEFINE(StageRuleArgs)

}  // namespace stages

namespace {

using namespace stages;

// Finds the service in the server's application state, so the tools work on the same state as the
// rest of the application.
state::Stages& stages_of(Server& server) { return server.state()->service<state::Stages>(); }

// Takes the arguments by value, so the coroutine owns the readings while it waits. The server is
// held by reference and must outlive the task.
Task<records::connection::RecordedReadings> record_connections(Server& server, ReadingsArgs args) {
  // Refuses the whole call before anything is sent: 500 readings pass, 501 do not. The input
  // schema does not carry this limit. The number also stands as text in the `readings` field's
  // description and in `too_many_readings`, so a change to `most_readings` must be made there too.
  if (args.readings.size() > most_readings) co_return quorvel::core::fail(std::string(too_many_readings));
  // An empty list is allowed and gives a count of 0. A failure of the service ends the coroutine
  // here and becomes the tool's failure.
  QV_CO_TRY(auto recorded, co_await stages_of(server).record_connections(std::move(args.readings)));
  co_return records::connection::RecordedReadings{recorded};
}

}  // namespace

// The fields named in `call` follow the order of the method's parameters: `set_lead_marks` gets
// the ids, then the mark. A `call` without fields, as for `get_stage_rule`, takes no arguments and
// ignores those sent. With `said`, a success answers with the sentence, as in
// `{"message":"Marked."}`.
Router stages_tool_router() {
  // The descriptions are what the assistant reads and are pinned by a golden file. Their numbers
  // are plain text that follows no constant, such as the page of 50 or the default of 30 days. The
  // limit of 1 to 100 leads is not checked here: the service refuses other counts.
  return Router{
      tool("get_lead_stage",
           "One lead's stage (by its id from list_leads) in the cycle from the first comment to a customer: `new` (the "
           "user never engaged), `warming` (engaged, not warm yet), `warm` (replied and came back, or noticed "
           "sustained effort, within the org's window: recommend connecting now, if not connected), `invited` (the "
           "user's invitation pending), `connected` (1st degree: recommend the first message), `messaged`, "
           "`converted`, `cold` (effort with no answer, or an invitation left pending; it warms again on its own), "
           "`abandoned` (archived). With `reason` (the part of the rule that decided, with the counts: the lead's "
           "`replies`, `reactions`, `views` and the owner's `comments` and `reactions` in the window) and `line`, the "
           "reason in one sentence; `since` it entered the stage; `connections`, each member's as last read (only the "
           "owner's counts); `marks`; and `history`, its moves between stages. Recommend only: never connect with the "
           "lead nor message them yourself.",
           call<&state::Stages::lead_stage, &LeadStageArgs::lead_id>),
      tool("record_connections",
           "Records how leads stand to the user's LinkedIn account: each reading's `leadUrl` (the lead's profile, in "
           "any form), `state` (`connected`: 1st degree; `invited`: the user's invitation pending; `not-connected`), "
           "`source` (`page` for the Chrome extension reading the profile; `claude` when the user told you, as in "
           "\"I connected with Maren\"; `manual` for the window) and `seenAt` in milliseconds. The newest reading "
           "wins, even over a connection stored before. A profile that is no lead counts for nothing. Returns how "
           "many were of leads. Only what the page shows or the user says: never connect with a lead yourself.",
           &record_connections),
      tool("set_lead_marks",
           "Marks leads (1 to 100 at once, by their ids from list_leads; pick them with its `stages` filter, "
           "`[\"connected\"]` for instance) with what only the user can say: `messaged`, they sent the leads the first "
           "message (counted once connected), or `converted`, the leads became customers. Only when the user says "
           "so: never message a lead yourself.",
           call<&state::Stages::set_lead_marks, &LeadMarksArgs::lead_ids, &LeadMarksArgs::mark>, said<"Marked.">),
      tool("clear_lead_marks",
           "Takes a mark back from leads (1 to 100 at once, by their ids from list_leads): `messaged` or `converted`, "
           "whoever set it. Only when the user says it was set by mistake.",
           call<&state::Stages::clear_lead_marks, &LeadMarksArgs::lead_ids, &LeadMarksArgs::mark>, said<"Taken back.">),
      tool("list_leads_to_connect",
           "The user's own warm leads, those to connect with now (warm: they answered the user's engagement lately, "
           "and are not connected yet), in the order a run checks them, a page of 50 from `cursor` (the page before's "
           "`next`) on, with `total`, how many there are in all. Recommend connecting with them; never connect "
           "yourself: the user does, on LinkedIn.",
           call<&state::Stages::leads_to_connect, &LeadsToConnectArgs::cursor>),
      tool("get_stage_rule",
           "The org's stage settings, the six numbers its leads are given their stage by: `warm.windowDays` (how far "
           "back signals and comments count; 30), `warm.signals` (signals, a reply among them, that make a lead "
           "warm; 2), `warm.comments` (the owner's comments that, with one signal, make it warm; 3), `cold.comments` "
           "(comments with no signal after them that a lead can go cold after; 5), `cold.silenceDays` (days with no "
           "signal before it is cold; 45) and `inviteDays` (days an invitation may stay pending before the lead is "
           "cold; 30).",
           call<&state::Stages::stage_rule>),
      tool("preview_stage_rule",
           "Counts the org's leads in each stage by its saved stage settings (`saved`) and by `stageRule` "
           "(`proposed`), all six given as get_stage_rule returns them, changing nothing: what other settings would "
           "do before an admin saves them with set_stage_rule.",
           call<&state::Stages::preview_stage_rule, &StageRuleArgs::stage_rule>),
      tool("set_stage_rule",
           "Saves `stageRule` as the org's stage settings, all six at once as get_stage_rule returns them (days 1 to "
           "365, signals and comments 1 to 20), which decides every lead's stage again. Only an org's admins can, and "
           "only when the user asks: preview it first with preview_stage_rule.",
           call<&state::Stages::set_stage_rule, &StageRuleArgs::stage_rule>, said<"Saved.">),
  };
}

}  // namespace quorvel::mcp
