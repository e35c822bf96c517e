#pragma once
// A lead's notes, under "/v1/orgs/" and the scope's organisation.

#include <string>
#include <vector>

#include "core/notes.hpp"
#include "transport/api.hpp"

namespace quorvel::remote::notes {

// GET "/leads/" + id + "/notes", oldest first as the server orders them.
Task<std::vector<core::notes::Note>> notes(const cloud::Scope& scope, const std::string& lead_id);
// POST "/leads/" + id + "/notes" with {"text": ...}, the text as given.
Task<core::notes::Note> add_note(const cloud::Scope& scope, const std::string& lead_id, std::string text);
// PUT "/notes/" + id with {"text": ...}.
Task<core::notes::Note> update_note(const cloud::Scope& scope, const std::string& note_id, std::string text);
// DELETE "/notes/" + id: false when the server has no such note.
Task<bool> remove_note(const cloud::Scope& scope, const std::string& note_id);

}  // namespace quorvel::remote::notes
