#pragma once
// One lock for each repository whose layers are being changed. A change reads the whole list and
// sends the whole list back, so two changes of one repository in flight at once would each drop the
// other's layer; the lock is held from the read to the write, and is the same keyed lock that an
// idea's edits take.

#include "state/idea_edits.hpp"

namespace quorvel::state {

using LayerLocks = IdeaLocks;

}  // namespace quorvel::state
