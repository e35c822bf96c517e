#include "base/memory.hpp"

#include <malloc.h>

namespace quorvel::memory {

void give_back_free_pages() { ::malloc_trim(0); }

}  // namespace quorvel::memory
