#pragma once
// Memory given back to the system after a large structure is freed. The allocator keeps what its
// threads freed for their next allocations; after a snapshot of tens of thousands of records most of
// that is pages nothing will ask for soon, which would keep the process as large as at its peak.

#include <cstddef>

namespace quorvel::memory {

// Fixes the allocator's thresholds for the life of the process, with small blocks merged as they are
// freed; call it once at start, before any thread. See memory.cpp for why.
void fix_thresholds();

// Every arena's free pages go back to the system now, once a burst of work has freed blocks that
// nothing will ask for soon (the window's start).
void give_back_free_pages();

// Room for `bytes` more at the top of the calling thread's arena, asked of the system at once: a
// thread's arena otherwise grows a page at a time as its small blocks are asked for, with a call into
// the system for each page, thousands for the records of a long answer. The room is address space
// only until it is written. For a reader about to build tens of thousands of records (up to 31 MiB).
void room_for(std::size_t bytes);

// While one lives, a thread arena's free top past a small margin goes back to the system as blocks
// are freed; when the last ends, every arena's free pages go back too and the usual thresholds
// return. Free a structure of many small blocks (tens of thousands of records) inside one, after
// fix_thresholds. Normal work is slower meanwhile: keep it short.
class GivingBack {
 public:
  GivingBack();
  ~GivingBack();
  GivingBack(const GivingBack&) = delete;
  GivingBack& operator=(const GivingBack&) = delete;
};

}  // namespace quorvel::memory
