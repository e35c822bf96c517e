/*
 * Builds the routes through which an MCP client reads, adds, rewrites and removes the notes about
 * a lead. Each route joins a tool's name and description to a state::Notes method, and fields of
 * the tool's argument record become that method's arguments. Nothing here looks at a note's text
 * or an id.
 */
#include "mcp/notes.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "core/notes.hpp"
#include "mcp/answers.hpp"
#include "mcp/main_tools.hpp"
#include "mcp/records.hpp"
#include "state/notes.hpp"

namespace quorvel::mcp {

QV_JSON_DEFINE(LeadNoteArgs)
QV_JSON_DEFINE(NoteArgs)
QV_JSON_DEFINE(NoteTextArgs)

std::vector<Route> notes_tools() {
  // The member pointers after each method pick the fields passed to it, in that order, so they
  // must follow the method's own parameters.
  return {
      tool("get_lead_notes",
           "The user's notes about engaging with a lead, oldest first. Every proposal "
           "for the lead is written to follow all of them.",
           call<&state::Notes::lead_notes, &LeadArgs::lead_id>, as<core::notes::Notes>),
      tool(
          "add_lead_note",
          "Saves a note about engaging with a lead, for every proposal for them from now on. Save what the user asks "
          "you to remember, one note per thing, in their words.",
          call<&state::Notes::add, &LeadNoteArgs::lead_id, &LeadNoteArgs::text>),
      tool("remove_lead_note", "Forgets a note about a lead.",
           call<&state::Notes::remove, &NoteArgs::note_id>, as<Changed>),
      tool(
          "update_lead_note",
          "Rewrites a note about a lead, e.g. to make it clearer or merge another into it (then remove the other).",
          call<&state::Notes::update, &NoteTextArgs::note_id, &NoteTextArgs::text>),
  };
}

}  // namespace quorvel::mcp
