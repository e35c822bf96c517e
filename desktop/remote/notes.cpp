#include "remote/notes.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote::notes {

namespace records = quorvel::core::notes;
using json = nlohmann::ordered_json;

namespace {

json text_body(std::string text) {
  json body = json::object();
  body["text"] = std::move(text);
  return body;
}

}  // namespace

Task<std::vector<records::Note>> notes(const cloud::Scope& scope, const std::string& lead_id) {
  QV_CO_TRY(auto listed, co_await get<records::Notes>(scope, "/leads/" + encode(lead_id) + "/notes"));
  co_return std::move(listed.notes);
}

Task<records::Note> add_note(const cloud::Scope& scope, const std::string& lead_id, std::string text) {
  return post<records::Note>(scope, "/leads/" + encode(lead_id) + "/notes", text_body(std::move(text)));
}

Task<records::Note> update_note(const cloud::Scope& scope, const std::string& note_id, std::string text) {
  return put<records::Note>(scope, "/notes/" + encode(note_id), text_body(std::move(text)));
}

Task<bool> remove_note(const cloud::Scope& scope, const std::string& note_id) {
  return removed(scope, "/notes/" + encode(note_id));
}

}  // namespace quorvel::remote::notes
