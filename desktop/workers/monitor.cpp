#include "workers/monitor.hpp"

#include <filesystem>
#include <system_error>

#include "transport/cloud.hpp"
#include "core/runs.hpp"
#include "remote/runs.hpp"
#include "workers/run_marker.hpp"

namespace quorvel::monitor {

awaitable<void> stop(std::shared_ptr<Monitor> monitor) {
  // A free permit means no run is in progress here; it goes back at once.
  if (monitor->one_run.try_acquire()) co_return;
  auto id = read_run_marker(monitor->run_folder);
  if (!id) co_return;
  auto scope = monitor->cloud->scope();
  if (!scope) co_return;
  auto finishing = remote::collection::finish_run(*scope, *id);
  auto finished = co_await std::move(finishing);
  // A record or a conflict: the server holds the run open no longer. Any other failure keeps the
  // marker, for the scheduler's next start to close it.
  if (finished) {
    std::error_code ignored;
    std::filesystem::remove(monitor->run_folder, ignored);
  }
}

}  // namespace quorvel::monitor
