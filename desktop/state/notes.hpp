#pragma once
// The notes service: what the member teaches Claude about engaging with one lead. Adding, rewriting
// and removing a note announce `leads` once the server answered; listing announces nothing.

#include <string>
#include <vector>

#include "core/notes.hpp"
#include "runtime/asio.hpp"
#include "state/through.hpp"
#include "remote/notes.hpp"
#include "core/topics.hpp"

namespace quorvel::state {

struct Shared;

class Notes {
 public:
  explicit Notes(Shared& shared) : shared_(shared) {}


 private:
  Shared& shared_;

  using Topic = core::Topic;

 public:
  // The use-cases that are one call to the server, after the state they are made with.
  // In the server's order, oldest first.
  Through<remote::notes::notes> lead_notes{shared_};
  // The text goes as given: whether it will do is the server's to say.
  Through<remote::notes::add_note, Announce<Topic::leads>> add{shared_};
  Through<remote::notes::update_note, Announce<Topic::leads>> update{shared_};
  // False when the server had no such note, which still announces `leads`.
  Through<remote::notes::remove_note, AnnounceAnyway<Topic::leads>> remove{shared_};
};

}  // namespace quorvel::state
