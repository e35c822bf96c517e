#include "state/notes.hpp"

#include "transport/cloud.hpp"
#include "remote/notes.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace records = quorvel::core::notes;
using quorvel::core::Topic;

Task<std::vector<records::Note>> Notes::lead_notes(std::string lead_id) {
  QV_CO_TRY(auto scope, shared_.scope());
  co_return co_await remote::notes::notes(scope, lead_id);
}

Task<records::Note> Notes::add(std::string lead_id, std::string text) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto added, co_await remote::notes::add_note(scope, lead_id, std::move(text)));
  shared_.announce({Topic::leads});
  co_return added;
}

Task<records::Note> Notes::update(std::string note_id, std::string text) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto changed, co_await remote::notes::update_note(scope, note_id, std::move(text)));
  shared_.announce({Topic::leads});
  co_return changed;
}

Task<bool> Notes::remove(std::string note_id) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(bool removed, co_await remote::notes::remove_note(scope, note_id));
  shared_.announce({Topic::leads});
  co_return removed;
}

}  // namespace quorvel::state
