/*
 * Closes a held descriptor at most once.
 */
#include "storage/descriptor.hpp"

#include <unistd.h>

namespace quorvel::file_system {

int Descriptor::close() {
  if (fd_ < 0) return 0;
  // Emptied before the call, so even failure leaves -1.
  return ::close(std::exchange(fd_, -1));
}

}  // namespace quorvel::file_system
