#pragma once
// One MCP session over one connection: newline-delimited JSON-RPC 2.0, the initialize handshake,
// then every tool call that waits on something in a task of its own on the pool, and every one that
// waits for nothing answered by the reading coroutine before it reads on, each answer written as it
// finishes, one at a time. A
// request cancelled by notifications/cancelled, or by the client closing the connection, stops where
// it stands and is not answered; a batch (an array of messages, in the 2025-03-26 revision alone) is
// answered by one array. A long line or a batch is read and answered off the stream's thread, so that
// the other sessions on it are served meanwhile.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

#include "mcp/socket.hpp"
#include "mcp/router.hpp"
#include "runtime/asio.hpp"

namespace quorvel::mcp {

// A line this long without its end closes the connection: nothing an MCP client sends comes near.
inline constexpr std::size_t longest_message = std::size_t(64) << 20;
// A tool's answer longer than that is refused with this sentence: no client would read it whole, and
// the Chrome host passes far less. A tool's reads of the API server stop at that length too.
std::string too_large_answer();

// While answers costing more than this (their text and what holds it) wait for a client to read
// them, nothing more is read from it.
inline constexpr std::size_t most_waiting = std::size_t(4) << 20;

// A batch of more messages is refused whole, with one error.
inline constexpr std::size_t largest_batch = 1000;

// A line longer than this, and every batch, is read and answered off the stream's thread: up to
// long_line on the `longer` executor, a longer one on `large`, so that work of ordinary size never
// waits behind a huge line.
inline constexpr std::size_t small_line = std::size_t(64) << 10;
inline constexpr std::size_t long_line = std::size_t(1) << 20;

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

// What the sessions together hold now, as held_in_all counts it.
std::size_t held_together();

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

// Serves the session until the client closes its end, the stream breaks or `connections` are closed;
// the stream's executor must run one handler at a time (a strand, or a context on one thread), and
// tool calls that wait run on `requests`; long lines and batches on `longer` and `large` by their size
// (on `large` when `longer` is not given, on `requests` when neither is).
awaitable<void> serve_connection(Server server, ipc::Connection stream, asio::any_io_executor requests,
                                 asio::any_io_executor large = {}, asio::any_io_executor longer = {},
                                 std::shared_ptr<Connections> connections = {});

// Returns the memory freed by the process's sessions to the system soon, once for requests that come
// together.
void give_back_memory();

}  // namespace quorvel::mcp
