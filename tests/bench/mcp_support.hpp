#pragma once
// What the MCP benchmarks share: Quorvel's MCP server started in this process, signed in, JSON
// lines read whole chunks at a time, and the real "--mcp" bridge to the server.

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "transport/cloud.hpp"
#include "mcp/server.hpp"
#include "runtime/runtime.hpp"
#include "support/process.hpp"
#include "support/socket_listener.hpp"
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

// The server serving in a HOME of its own and a "--mcp" bridge process to it, past the handshake;
// `prepare` is given the state before the bridge starts.
class BridgedServer {
 public:
  explicit BridgedServer(const std::function<void(AppState&)>& prepare = {}) {
    using namespace std::chrono_literals;
    state_ = serve_signed_in(home_, runtime_);
    if (prepare) prepare(*state_);
    testing::listens_within(socket(), 2s);
    testing::ProcessOptions options;
    options.env = home_.env();
    options.limit = 600s;
    bridge_.emplace(testing::quorvel_executable(), std::vector<std::string>{"--mcp"}, options);
    ask(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},)"
        R"("clientInfo":{"name":"bench","version":"1"}}})");
    testing::write_all(bridge_->stdin_fd(), "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n");
  }
  ~BridgedServer() {
    bridge_->close_stdin();
    bridge_->wait(std::chrono::seconds(10));
    runtime_.stop();
  }
  BridgedServer(const BridgedServer&) = delete;
  BridgedServer& operator=(const BridgedServer&) = delete;

  std::string ask(const std::string& request) {
    testing::write_all(bridge_->stdin_fd(), request + "\n");
    return read_line(bridge_->stdout_fd(), pending_);
  }
  std::filesystem::path socket() const { return home_.data_folder() / "mcp.sock"; }

 private:
  testing::TempHome home_;
  runtime::Runtime runtime_{2};
  std::shared_ptr<AppState> state_;
  std::optional<testing::Child> bridge_;
  std::string pending_;
};

}  // namespace quorvel::bench
