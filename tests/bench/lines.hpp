#pragma once
// Reading JSON lines in the MCP benchmarks: whole chunks at a time, keeping what follows a line.

#include <poll.h>
#include <unistd.h>

#include <string>

namespace quorvel::bench {

// One line from the descriptor, without its line feed; empty when the peer ends first.
inline std::string read_line(int fd, std::string& pending) {
  for (;;) {
    if (auto feed = pending.find('\n'); feed != std::string::npos) {
      std::string line = pending.substr(0, feed);
      pending.erase(0, feed + 1);
      return line;
    }
    char buffer[65536];
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20000) <= 0) return {};
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return {};
    pending.append(buffer, std::size_t(n));
  }
}

}  // namespace quorvel::bench
