#pragma once
// One MCP session over one connection: newline-delimited JSON-RPC 2.0, the initialize handshake,
// then every tool call that waits on something in a task of its own on the pool, and every one that
// waits for nothing answered by the reading coroutine before it reads on, each answer written as it
// finishes, one at a time. A
// request cancelled by notifications/cancelled, or by the client closing the connection, stops where
// it stands and is not answered; a batch (an array of messages, in the 2025-03-26 revision alone) is
// answered by one array. A long line or a batch is read and answered off the stream's thread, so that
// the other sessions on it are served meanwhile.

#include <cstddef>
#include <memory>
#include <string>

#include "mcp/connections.hpp"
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
// long_line on the `up_to_a_mebibyte` executor, a longer one on `past_a_mebibyte`, so that work of
// ordinary size never waits behind a huge line.
inline constexpr std::size_t small_line = std::size_t(64) << 10;
inline constexpr std::size_t long_line = std::size_t(1) << 20;

// Serves the session until the client closes its end, the stream breaks or `connections` are closed;
// the stream's executor must run one handler at a time (a strand, or a context on one thread), and
// tool calls that wait run on `requests`; long lines and batches on `up_to_a_mebibyte` and
// `past_a_mebibyte` by their size (on `past_a_mebibyte` when `up_to_a_mebibyte` is not given, on
// `requests` when neither is).
awaitable<void> serve_connection(Server server, ipc::Connection stream, asio::any_io_executor requests,
                                 asio::any_io_executor past_a_mebibyte = {},
                                 asio::any_io_executor up_to_a_mebibyte = {},
                                 std::shared_ptr<Connections> connections = {});

}  // namespace quorvel::mcp
