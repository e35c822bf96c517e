#pragma once
// The scheduler: every 60 seconds it starts the monitor runs whose local time slots have come.
// Until scheduled runs are part of the build the task ends at once.

#include <memory>

#include "runtime/asio.hpp"

namespace quorvel {
class Cloud;
class Monitor;
}  // namespace quorvel

namespace quorvel::scheduler {

// The flags are Cloud's signed-in and move-pending flags.
awaitable<void> run(std::shared_ptr<Cloud> cloud, std::shared_ptr<Monitor> monitor);
void start(const asio::any_io_executor& ex, std::shared_ptr<Cloud> cloud, std::shared_ptr<Monitor> monitor);

}  // namespace quorvel::scheduler
