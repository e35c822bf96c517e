#pragma once
// One MCP session over one connection: newline-delimited JSON-RPC 2.0, the initialize handshake,
// then every tool call that waits on something in a task of its own on the pool, and every one that
// waits for nothing answered by the reading coroutine before it reads on, each answer written as it
// finishes, one at a time. A
// request cancelled by notifications/cancelled stops where it stands and is not answered; a batch
// (an array of messages, in the 2025-03-26 revision alone) is answered by one array.

#include <cstddef>

#include "mcp/socket.hpp"
#include "mcp/router.hpp"
#include "runtime/asio.hpp"

namespace quorvel::mcp {

// A line this long without its end closes the connection: nothing an MCP client sends comes near.
inline constexpr std::size_t longest_message = std::size_t(64) << 20;

// Serves the session until the client closes its end or the stream breaks; the stream's executor
// must run one handler at a time (a strand, or a context on one thread), and tool calls that wait
// run on `requests`.
awaitable<void> serve_connection(Server server, ipc::Connection stream, asio::any_io_executor requests);

}  // namespace quorvel::mcp
