#include "base/memory.hpp"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace quorvel::memory {

namespace {

// glibc raises its thresholds with each large block freed, up to these: blocks up to 32 MiB come
// from the arenas, and an arena's free top is kept up to 64 MiB. Lower fixed ones give memory back
// sooner but map and fault in every large buffer again (a low one made an MCP listing much slower);
// fixed at the ceiling they cost normal work nothing, and they are known, so that a drop can
// lower the trim threshold and put it back.
constexpr int mmap_threshold = 32 << 20;
constexpr int trim_threshold = 64 << 20;

// While giving back: a thread arena shrinks its top only inside free(), when the top is past the trim
// threshold, and only for a freed block of 64 KiB or more once merged with its neighbours.
constexpr int giving_back_trim_threshold = 1 << 20;

std::mutex lock;
int giving_back = 0;  // how many GivingBack live

}  // namespace

// No fast bins: a small block freed past its thread's cache merges at once with its free neighbours.
// Kept apart, the hundreds of thousands of strings a long answer's records free were all merged at the
// next large request, in the middle of reading the next such answer; merged as they are freed, they
// cost less in all (the `records` benchmark). Small blocks reused soon still come from the thread's
// cache.
void fix_thresholds() {
  ::mallopt(M_MMAP_THRESHOLD, mmap_threshold);
  ::mallopt(M_TRIM_THRESHOLD, trim_threshold);
  ::mallopt(M_MXFAST, 0);
}

void give_back_free_pages() { ::malloc_trim(0); }

// A block asked for and freed at once leaves the arena's top that much longer. The heap of a thread's
// arena keeps the room it was once given even when its top is trimmed, so that the later growth asks
// nothing more of the system.
void room_for(std::size_t bytes) {
  // Below the size from which blocks are mapped on their own (above).
  constexpr std::size_t most = std::size_t(mmap_threshold) - (std::size_t(1) << 20);
  constexpr std::size_t least = std::size_t(1) << 20;
  if (bytes < least) return;
  void* room = ::malloc(std::min(bytes, most));
  // Seen as used, so that the pair is not left out as doing nothing.
  asm volatile("" : : "r"(room) : "memory");
  ::free(room);
}

// The records' strings merge as they are freed, so the frees themselves trim the arena they came from,
// whichever thread frees them, once the trim threshold is low; malloc_trim alone does not shrink a
// thread arena's top, and the records' vector is mapped on its own, so its free trims no arena.
GivingBack::GivingBack() {
  std::lock_guard guard(lock);
  if (giving_back++ > 0) return;
  ::mallopt(M_TRIM_THRESHOLD, giving_back_trim_threshold);
}

GivingBack::~GivingBack() {
  std::lock_guard guard(lock);
  if (--giving_back > 0) return;
  give_back_free_pages();
  ::mallopt(M_TRIM_THRESHOLD, trim_threshold);
}

}  // namespace quorvel::memory
