#include "base/memory.hpp"

#include <malloc.h>

#include <cstddef>
#include <mutex>

namespace quorvel::memory {

namespace {

// glibc raises its thresholds with each large block freed, up to these: blocks up to 32 MiB come
// from the arenas, and an arena's free top is kept up to 64 MiB. Lower fixed ones give memory back
// sooner but map and fault in every large buffer again (a 1 MiB threshold doubled an MCP listing's
// time); fixed at the ceiling they cost normal work nothing, and they are known, so that a drop can
// lower the trim threshold and put it back.
constexpr int mmap_threshold = 32 << 20;
constexpr int trim_threshold = 64 << 20;

// While giving back: a thread arena shrinks its top only inside free(), when the top is past the trim
// threshold, and only for a freed block of 64 KiB or more once merged with its neighbours.
constexpr int giving_back_trim_threshold = 1 << 20;
// glibc's default for the fast bins: blocks up to 128 bytes are kept apart, unmerged, for reuse.
constexpr int usual_fast_bin_limit = 64 * sizeof(std::size_t) / 4;

std::mutex lock;
int giving_back = 0;  // how many GivingBack live

}  // namespace

void fix_thresholds() {
  ::mallopt(M_MMAP_THRESHOLD, mmap_threshold);
  ::mallopt(M_TRIM_THRESHOLD, trim_threshold);
}

// The records' small strings would go to the fast bins, which merge into the top only inside
// malloc_trim, and malloc_trim does not shrink a thread arena's top; the records' vector is mapped on
// its own, so its free trims no arena. With the fast bins off, the strings merge as they are freed
// and the frees themselves trim the arena they came from, whichever thread frees them.
GivingBack::GivingBack() {
  std::lock_guard guard(lock);
  if (giving_back++ > 0) return;
  ::mallopt(M_TRIM_THRESHOLD, giving_back_trim_threshold);
  ::mallopt(M_MXFAST, 0);
}

GivingBack::~GivingBack() {
  std::lock_guard guard(lock);
  if (--giving_back > 0) return;
  ::mallopt(M_MXFAST, usual_fast_bin_limit);
  ::malloc_trim(0);
  ::mallopt(M_TRIM_THRESHOLD, trim_threshold);
}

}  // namespace quorvel::memory
