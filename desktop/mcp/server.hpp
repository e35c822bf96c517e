#pragma once
// The MCP server on the application's local socket: one accept loop for the whole run, one session
// per connection. Only this user's processes may connect.

#include <memory>

#include "core/result.hpp"
#include "runtime/asio.hpp"

namespace quorvel {
class AppState;
}

namespace quorvel::mcp {

// Prepares mcp.sock in the data folder and accepts connections until an error it cannot get past;
// it has no successful end.
Task<void> accept_loop(std::shared_ptr<AppState> state);

// Starts the accept loop as a task of its own and returns at once. When the loop ends, standard
// error gets "quorvel: the MCP server stopped: " and why; the application goes on without it.
void serve(const asio::any_io_executor& ex, std::shared_ptr<AppState> state);

// The start-up sequence's name for serve.
inline void start(const asio::any_io_executor& ex, std::shared_ptr<AppState> state) { serve(ex, std::move(state)); }

}  // namespace quorvel::mcp
