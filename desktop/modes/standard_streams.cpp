/*
 * Gives Asio its own duplicates of descriptors 0 and 1, and reads the status flags before the
 * streams are built so that the destructor can put them back.
 */
#include "modes/standard_streams.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace quorvel {

namespace {

int duplicate(int fd) {
  // The copy gets the lowest free number from 3 up, so it never lands in a closed standard slot.
  int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (copy < 0) throw std::system_error(errno, std::generic_category(), "standard stream");
  return copy;
}

}  // namespace

StandardStreams::StandardStreams(const asio::any_io_executor& ex)
    : in_flags_(::fcntl(STDIN_FILENO, F_GETFL)),
      out_flags_(::fcntl(STDOUT_FILENO, F_GETFL)),
      in_(ex, duplicate(STDIN_FILENO)),
      out_(ex, duplicate(STDOUT_FILENO)) {}

StandardStreams::~StandardStreams() {
  error_code ignored;
  in_.close(ignored);
  out_.close(ignored);
  // A failed F_GETFL left -1, which is no set of flags to restore.
  if (in_flags_ >= 0) ::fcntl(STDIN_FILENO, F_SETFL, in_flags_);
  if (out_flags_ >= 0) ::fcntl(STDOUT_FILENO, F_SETFL, out_flags_);
}

}  // namespace quorvel
