#pragma once
// What the member teaches Claude about engaging with one lead, a note at a time.

#include <cstdint>
#include <string>
#include <vector>

#include "core/json/record.hpp"

namespace quorvel::core::notes {

struct Note {
  std::string id;
  std::string lead_id;
  std::string text;
  std::int64_t created_at = 0;

  bool operator==(const Note&) const = default;
  static constexpr auto describe() {
    return json::record<Note>("", json::field<&Note::id>("id"), json::field<&Note::lead_id>("leadId"),
                              json::field<&Note::text>("text"), json::field<&Note::created_at>("createdAt"));
  }
};
QV_JSON(Note);

// The server's answer to the list of a lead's notes, oldest first.
struct Notes {
  std::vector<Note> notes;

  static constexpr auto describe() { return json::record<Notes>("", json::field<&Notes::notes>("notes")); }
};
QV_JSON(Notes);

}  // namespace quorvel::core::notes
