#pragma once
// The arguments of the lead note tools. The texts go to the server as given, neither trimmed nor
// checked: what a note may hold is the server's rule.

#include <string>

#include "core/json/record.hpp"
#include "core/notes.hpp"
#include "mcp/answers.hpp"
#include "mcp/records.hpp"
#include "runtime/asio.hpp"

namespace quorvel::mcp {

class Server;

namespace json = quorvel::core::json;

struct LeadNoteArgs {
  std::string lead_id;
  std::string text;
  static constexpr auto describe() {
    return json::record<LeadNoteArgs>(
               "", json::field<&LeadNoteArgs::lead_id>("leadId", "The lead's id, from list_leads."),
               json::field<&LeadNoteArgs::text>(
                   "text", "One thing to remember about engaging with this lead, in the user's words: \"Keep it "
                           "short\", \"Reply in Egyptian Arabic\", \"Never joke about her company\"."))
        .closed();
  }
};
QV_JSON(LeadNoteArgs);

struct NoteArgs {
  std::string note_id;
  static constexpr auto describe() {
    return json::record<NoteArgs>("", json::field<&NoteArgs::note_id>("noteId", "The note's id, from get_lead_notes."))
        .closed();
  }
};
QV_JSON(NoteArgs);

struct NoteTextArgs {
  std::string note_id;
  std::string text;
  static constexpr auto describe() {
    return json::record<NoteTextArgs>(
               "", json::field<&NoteTextArgs::note_id>("noteId", "The note's id, from get_lead_notes."),
               json::field<&NoteTextArgs::text>("text",
                                                "Its new text: one thing to remember about engaging with the lead."))
        .closed();
  }
};
QV_JSON(NoteTextArgs);

}  // namespace quorvel::mcp
