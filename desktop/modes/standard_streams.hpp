#pragma once
// Standard input and output as asynchronous streams of the runtime, for the short-lived modes.

#include <boost/asio/posix/stream_descriptor.hpp>

#include "runtime/asio.hpp"

namespace quorvel {

// Duplicates of descriptors 0 and 1, driven without blocking the runtime's thread. Pipes, sockets
// and terminals wait in the reactor; regular files and the null device never block anyway. The
// descriptors' file status flags are shared with whoever else holds them (a terminal, a parent's
// pipe), so they are put back as they were when this is destroyed.
class StandardStreams {
 public:
  explicit StandardStreams(const asio::any_io_executor& ex);
  ~StandardStreams();
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;

  asio::posix::stream_descriptor& in() { return in_; }
  asio::posix::stream_descriptor& out() { return out_; }

 private:
  int in_flags_ = -1;
  int out_flags_ = -1;
  asio::posix::stream_descriptor in_;
  asio::posix::stream_descriptor out_;
};

}  // namespace quorvel
