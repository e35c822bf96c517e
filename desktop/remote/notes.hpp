#pragma once
// A lead's notes, under "/v1/orgs/" and the scope's organisation.

#include <string>
#include <vector>

#include "core/notes.hpp"
#include "remote/endpoint.hpp"

namespace quorvel::remote::notes {

// GET "/leads/" + id + "/notes", oldest first as the server orders them.
inline constexpr Get<Listed<&core::notes::Notes::notes>, "/leads/{}/notes"> notes;
// POST "/leads/" + id + "/notes" with {"text": ...}, the text as given.
inline constexpr Post<core::notes::Note, "/leads/{}/notes", Keys<Key<"text">>> add_note;
// PUT "/notes/" + id with {"text": ...}.
inline constexpr Put<core::notes::Note, "/notes/{}", Keys<Key<"text">>> update_note;
// DELETE "/notes/" + id: false when the server has no such note.
inline constexpr Remove<"/notes/{}"> remove_note;

}  // namespace quorvel::remote::notes
