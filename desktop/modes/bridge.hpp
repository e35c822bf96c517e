#pragma once
// The "--mcp" bridge: standard input and output copied to and from the application's local socket,
// and the step it shares with the browser host of reaching the application or starting it.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "mcp/socket.hpp"
#include "runtime/asio.hpp"

namespace quorvel::bridge {

inline constexpr std::string_view not_started_in_time =
    "Quorvel did not start in time. Open the Quorvel app, then restart Claude.";

// How the application is started and waited for. The defaults are the product's; tests shorten the
// waits and start a stand-in.
struct LaunchSettings {
  std::optional<std::filesystem::path> executable;  // the running executable when unset
  std::chrono::milliseconds retry_every{250};
  std::chrono::milliseconds give_up_after{std::chrono::seconds(20)};
};

// Connects to the application's socket. When that fails for any reason, the application is started
// with "--hidden" in a process group of its own, detached from this one, and the connect is retried
// until the deadline, and past it while a start is moving the old data folder.
Task<ipc::Connection> connect_or_launch(LaunchSettings settings = {});

// The sentence of the application's last line on a connection, when what waits there (its bytes
// once some came, or what is there now) is that line alone: its refusal of the connection
// (ipc::refusal_line) or its close to make room for another (mcp::made_room_line).
enum class Wait { for_bytes, no };
std::optional<std::string> told(int socket, Wait wait);

// Copies bytes both ways, unchanged, until either side ends. Success when a side reached its end;
// the application's refusal of the connection, or its close of it to make room, fails with its
// sentence.
Task<void> run();

}  // namespace quorvel::bridge
