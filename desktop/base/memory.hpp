#pragma once
// Memory given back to the system after a large structure is freed. The allocator keeps what its
// threads freed for their next allocations; after a snapshot of tens of thousands of records most of
// that is pages nothing will ask for soon, which would keep the process as large as at its peak.

namespace quorvel::memory {

// Returns the allocator's free pages to the system. It walks every arena: call it after freeing
// something large, not on every free.
void give_back_free_pages();

}  // namespace quorvel::memory
