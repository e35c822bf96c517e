#pragma once
// What bounds the MCP sessions of the process, in time and in memory, and the connections one server
// serves, so that they end with it and the one idle the longest makes room for a new one.

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace quorvel::mcp {

// What bounds every session of the process, in time and in memory; tests shorten them before they
// serve.
struct Bounds {
  // A client that takes none of its waiting answers (past most_waiting) for this long is closed.
  std::chrono::milliseconds stall{std::chrono::seconds(30)};
  // A line whose bytes stop coming before its end for this long closes its connection.
  std::chrono::milliseconds line{std::chrono::seconds(30)};
  // A connection that has not opened with initialize within this is closed.
  std::chrono::milliseconds initialize{std::chrono::seconds(20)};
  // What all sessions together may hold: their reading buffers, lines read but not ended, answers and
  // batches waiting, at their cost. Past it, a session holding more than its part reads no further,
  // and when the sum stays past it for `over_all`, the sessions standing still with the most held are
  // closed until it is back under seven eighths of it.
  std::size_t held_in_all = std::size_t(256) << 20;
  std::chrono::milliseconds over_all{std::chrono::seconds(10)};
  // A session that moved bytes within this is taking them at its pace: it is never closed for what
  // all hold.
  std::chrono::milliseconds progress{std::chrono::seconds(2)};
  // The most connections served at once, within what the system's descriptors allow. At the most, the
  // connection idle the longest, if it has been for `idle`, is closed to make room for a new one.
  std::size_t connections = 1000;
  std::chrono::milliseconds idle{std::chrono::seconds(5)};
};
Bounds& bounds();

// The connections one server serves, so that they end with it: close_all() closes each on its own
// executor, and one that starts afterwards is not served.
class Connections {
 public:
  struct Open {
    std::function<void()> close;
    // Since when the connection has been idle (initialized, nothing asked or waiting to be sent, no
    // line begun), if it is.
    std::function<std::optional<std::chrono::steady_clock::time_point>()> idle_since;
    // Closes it if it is still idle once its own executor comes to it.
    std::function<void()> close_idle;
  };
  // False once closing.
  bool enter(const void* key, Open open);
  void leave(const void* key);
  void close_all();
  // Closes the connection idle the longest, to make room for a new one; false when none has been idle
  // for bounds().idle.
  bool close_longest_idle();

 private:
  std::mutex lock_;
  bool closing_ = false;
  std::vector<std::pair<const void*, Open>> open_;
};

}  // namespace quorvel::mcp
