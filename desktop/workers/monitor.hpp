#pragma once
// Stopping the monitor's run in progress; its shared state is in monitor/state.hpp and a run itself
// in monitor/run.hpp.

#include <memory>

#include "monitor/state.hpp"
#include "runtime/asio.hpp"

namespace quorvel::monitor {

// Awaited on exit for at most 3 seconds: reports a run in progress as finished on the server.
// With no run in progress it completes at once.
awaitable<void> stop(std::shared_ptr<Monitor> monitor);

}  // namespace quorvel::monitor
