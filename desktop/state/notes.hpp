#pragma once
// The notes service: what the member teaches Claude about engaging with one lead. Adding, rewriting
// and removing a note announce `leads` once the server answered; listing announces nothing.

#include <string>
#include <vector>

#include "core/notes.hpp"
#include "runtime/asio.hpp"

namespace quorvel::state {

struct Shared;

class Notes {
 public:
  explicit Notes(Shared& shared) : shared_(shared) {}

  // In the server's order, oldest first.
  Task<std::vector<core::notes::Note>> lead_notes(std::string lead_id);
  // The text goes as given: whether it will do is the server's to say.
  Task<core::notes::Note> add(std::string lead_id, std::string text);
  Task<core::notes::Note> update(std::string note_id, std::string text);
  // False when the server had no such note, which still announces `leads`.
  Task<bool> remove(std::string note_id);

 private:
  Shared& shared_;
};

}  // namespace quorvel::state
