#include "workers/monitor.hpp"

namespace quorvel::monitor {

awaitable<void> stop(std::shared_ptr<Monitor>) { co_return; }

}  // namespace quorvel::monitor
