#pragma once
// What bounds the MCP sessions of the process, in time and in memory, and the connections one server
// serves, so that they end with it and the one still the longest makes room for a new one.

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel::mcp {

// What a connection closed to make room for a new one is sent before its end: one error line, whose
// message the bridge and the browser's host say as their own.
inline constexpr std::string_view made_room_sentence =
    "Quorvel closed this MCP connection, still the longest, to make room for a new one while as many were open "
    "as it takes: restart the MCP client to connect again.";
std::string made_room_line();

// What bounds every session of the process, in time and in memory; tests shorten them before they
// serve.
struct Bounds {
  // A client that takes none of its waiting answers (past most_waiting) for this long is closed.
  std::chrono::milliseconds stall{std::chrono::seconds(30)};
  // A line must end within this of its first byte, however its bytes trickle in (the time the server
  // itself did not read it aside), or its connection is closed.
  std::chrono::milliseconds line{std::chrono::seconds(30)};
  // A connection that has not opened with initialize within this is closed.
  std::chrono::milliseconds initialize{std::chrono::seconds(20)};
  // What all sessions together may hold: their reading buffers, lines read but not ended, answers and
  // batches waiting, at their cost. Past it, a session holding more than its part reads no further,
  // and when the sum stays past it for `over_all`, the sessions standing still with the most held are
  // closed until it is back under seven eighths of it. A call starts only while that seven eighths
  // leaves room for its answer beside what the calls running have taken.
  std::size_t held_in_all = std::size_t(256) << 20;
  std::chrono::milliseconds over_all{std::chrono::seconds(10)};
  // A session that moved bytes within this is taking them at its pace: it is never closed for what
  // all hold.
  std::chrono::milliseconds progress{std::chrono::seconds(2)};
  // The most calls one connection runs at once, a batch's among them; its further lines wait unread
  // until one ends.
  std::size_t calls_at_once = 8;
  // The most connections served at once, within what the system's descriptors allow. At the most, the
  // connection still the longest (no call running, no line ended and nothing taken by its client), if
  // it has been for `idle`, is closed to make room for a new one; a new one that finds none waits up
  // to `newcomer_waits` for one before it is refused.
  std::size_t connections = 1000;
  std::chrono::milliseconds idle{std::chrono::seconds(2)};
  std::chrono::milliseconds newcomer_waits{std::chrono::seconds(10)};
};
Bounds& bounds();

// The connections one server serves, so that they end with it: close_all() closes each on its own
// executor, and one that starts afterwards is not served.
class Connections {
 public:
  struct Open {
    std::function<void()> close;
    // Since when the connection has been still (no call running, no line ended, nothing taken by
    // its client), if it has.
    std::function<std::optional<std::chrono::steady_clock::time_point>()> still_since;
    // Closes it, telling its client why, if it is still so once its own executor comes to it.
    std::function<void()> close_still;
  };
  // False once closing.
  bool enter(const void* key, Open open);
  void leave(const void* key);
  void close_all();
  // Closes the connection still the longest, to make room for a new one; false when none has been
  // still for bounds().idle.
  bool close_longest_still();

 private:
  std::mutex lock_;
  bool closing_ = false;
  std::vector<std::pair<const void*, Open>> open_;
};

}  // namespace quorvel::mcp
