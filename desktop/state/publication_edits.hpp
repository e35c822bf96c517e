#pragma once
// One lock for each publication whose text is being edited. An edit reads the publication, changes
// one of its texts here and writes that text back, so two edits of one publication in flight would
// each write over the other's; the lock is held from the read to the write. It is the ideas' lock
// per id, not a second one.

#include "state/idea_edits.hpp"

namespace quorvel::state {

using PublicationLocks = IdeaLocks;

}  // namespace quorvel::state
