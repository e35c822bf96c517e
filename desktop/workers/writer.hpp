#pragma once
// The proposal writer's shared object and task. The task leases proposals from the server one at a
// time and has Claude Code write each; until proposal writing is part of the build it ends at once.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "state/announce.hpp"
#include "runtime/asio.hpp"
#include "runtime/sync.hpp"

namespace quorvel {
class Cloud;
namespace knowledge {
class Store;
}
namespace skills {
class Store;
}
}  // namespace quorvel

namespace quorvel::writer {

struct Writer {
  Writer(const asio::any_io_executor& ex, std::shared_ptr<Cloud> cloud, std::shared_ptr<knowledge::Store> knowledge,
         std::shared_ptr<skills::Store> skills, Announcer announce)
      : cloud(std::move(cloud)),
        knowledge(std::move(knowledge)),
        skills(std::move(skills)),
        announce(announce),
        wake(ex),
        stop(ex) {}

  std::shared_ptr<Cloud> cloud;  // with its signed-in and move-pending flags
  std::shared_ptr<knowledge::Store> knowledge;
  std::shared_ptr<skills::Store> skills;
  Announcer announce;

  std::mutex lock;
  std::optional<std::string> writing;  // the proposal being written, under lock
  runtime::WakeSignal wake;            // wakes the task at once
  runtime::WakeSignal stop;            // stops the proposal being written
};

awaitable<void> run(std::shared_ptr<Writer> writer);

// Starts the task on the shared runtime and lets it run for the whole run.
void start(const asio::any_io_executor& ex, std::shared_ptr<Writer> writer);

}  // namespace quorvel::writer
