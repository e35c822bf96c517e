#pragma once
// What the MCP benchmarks share: Quorvel's MCP server started in this process, signed in, and JSON
// lines read whole chunks at a time.

#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app_state.hpp"
#include "transport/cloud.hpp"
#include "mcp/server.hpp"
#include "runtime/runtime.hpp"
#include "support/temp_home.hpp"

namespace quorvel::bench {

// One line from the descriptor, without its line feed; empty when the peer ends first.
inline std::string read_line(int fd, std::string& pending) {
  // Each byte is looked at once: a long answer comes in many reads.
  std::size_t scanned = 0;
  for (;;) {
    if (auto feed = pending.find('\n', scanned); feed != std::string::npos) {
      std::string line = pending.substr(0, feed);
      pending.erase(0, feed + 1);
      return line;
    }
    scanned = pending.size();
    char buffer[65536];
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20000) <= 0) return {};
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return {};
    pending.append(buffer, std::size_t(n));
  }
}

// Points HOME at home, signs in and serves MCP at home's socket on the runtime; answers the state.
inline std::shared_ptr<AppState> serve_signed_in(const testing::TempHome& home, runtime::Runtime& runtime) {
  ::setenv("HOME", home.path().c_str(), 1);
  std::filesystem::create_directories(home.data_folder());
  std::filesystem::permissions(home.data_folder(), std::filesystem::perms::owner_all);
  auto cloud = std::make_shared<Cloud>(nullptr, nullptr, "bench", std::nullopt);
  cloud->signed_in_flag()->store(true);
  AppState::Parts parts;
  parts.app_version = "2.17.0";
  parts.cloud = cloud;
  auto state = std::make_shared<AppState>(runtime.executor(), std::move(parts));
  mcp::serve(runtime.executor(), state);
  return state;
}

}  // namespace quorvel::bench
