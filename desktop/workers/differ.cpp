#include "workers/differ.hpp"

#include "runtime/runtime.hpp"

namespace quorvel::differ {

awaitable<void> run(std::shared_ptr<Differ>) { co_return; }

void start(const asio::any_io_executor& ex, std::shared_ptr<Differ> differ) {
  runtime::spawn(ex, [differ]() -> awaitable<void> { co_await run(differ); }, "differ");
}

}  // namespace quorvel::differ
