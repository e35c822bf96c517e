/*
 * Starts the listener as a task named "changes", whose coroutine returns at once.
 */
#include "changes.hpp"

#include "runtime/runtime.hpp"

namespace quorvel::changes {

awaitable<void> run(std::shared_ptr<Cloud>, std::shared_ptr<AppState>, std::shared_ptr<LiveRelay>) { co_return; }

void start(const asio::any_io_executor& ex, std::shared_ptr<Cloud> cloud, std::shared_ptr<AppState> state,
           std::shared_ptr<LiveRelay> live) {
  // The pointers are captured by value, since references to the parameters would dangle after
  // start() returns.
  runtime::spawn(
      ex, [cloud, state, live]() -> awaitable<void> { co_await run(cloud, state, live); }, "changes");
}

}  // namespace quorvel::changes
