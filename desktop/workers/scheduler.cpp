#include "workers/scheduler.hpp"

#include "runtime/runtime.hpp"

namespace quorvel::scheduler {

awaitable<void> run(std::shared_ptr<Cloud>, std::shared_ptr<Monitor>) { co_return; }

void start(const asio::any_io_executor& ex, std::shared_ptr<Cloud> cloud, std::shared_ptr<Monitor> monitor) {
  runtime::spawn(ex, [cloud, monitor]() -> awaitable<void> { co_await run(cloud, monitor); }, "scheduler");
}

}  // namespace quorvel::scheduler
