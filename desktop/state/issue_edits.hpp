#pragma once
// One lock for each issue or project whose description an edit reads and writes back whole, the
// ideas' lock by another name: two edits of one description in flight at once would each write over
// the other's, so the lock is held from the read to the write, and other issues are not kept waiting.
// An issue is locked by its key as the caller names it.

#include "state/idea_edits.hpp"

namespace quorvel::state {

using DescriptionLocks = IdeaLocks;

}  // namespace quorvel::state
