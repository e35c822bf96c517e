#pragma once
// The MCP server's accept loop on the local socket: one session per connection, for the whole run.
// Until the server is part of the build the task ends at once and nobody listens.

#include <memory>

#include "runtime/asio.hpp"

namespace quorvel {
class AppState;
}

namespace quorvel::mcp {

awaitable<void> serve(std::shared_ptr<AppState> state);
void start(const asio::any_io_executor& ex, std::shared_ptr<AppState> state);

}  // namespace quorvel::mcp
