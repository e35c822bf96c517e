#include "mcp/notes.hpp"

#include <utility>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/router.hpp"
#include "state/notes.hpp"

namespace quorvel::mcp {

QV_JSON_DEFINE(LeadNoteArgs)
QV_JSON_DEFINE(NoteArgs)
QV_JSON_DEFINE(NoteTextArgs)

namespace notes = quorvel::core::notes;

Task<notes::Notes> get_lead_notes(Server& server, LeadArgs args) {
  QV_CO_TRY(auto listed, co_await server.state()->notes->lead_notes(std::move(args.lead_id)));
  co_return notes::Notes{std::move(listed)};
}

Task<notes::Note> add_lead_note(Server& server, LeadNoteArgs args) {
  return server.state()->notes->add(std::move(args.lead_id), std::move(args.text));
}

Task<notes::Note> update_lead_note(Server& server, NoteTextArgs args) {
  return server.state()->notes->update(std::move(args.note_id), std::move(args.text));
}

Task<Changed> remove_lead_note(Server& server, NoteArgs args) {
  QV_CO_TRY(bool removed, co_await server.state()->notes->remove(std::move(args.note_id)));
  co_return Changed{removed};
}

}  // namespace quorvel::mcp
