#include "mcp/server.hpp"

#include "runtime/runtime.hpp"

namespace quorvel::mcp {

awaitable<void> serve(std::shared_ptr<AppState>) { co_return; }

void start(const asio::any_io_executor& ex, std::shared_ptr<AppState> state) {
  runtime::spawn(ex, [state]() -> awaitable<void> { co_await serve(state); }, "mcp");
}

}  // namespace quorvel::mcp
