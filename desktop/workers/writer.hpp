#pragma once
// The proposal writer's shared object and task. The task leases proposals from the server one at a
// time and has Claude Code write each; with nothing to lease, or leasing not possible, it waits for a
// wake or five minutes.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "core/activities.hpp"
#include "core/proposals.hpp"
#include "base/announce.hpp"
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

// Where a turn of the loop stands.
enum class Phase {
  leasing,  // deciding whether to lease, and asking the server for a proposal
  writing,  // a leased proposal is being written; `writing` names it
  waiting,  // for a wake or the idle wait, whichever comes first
};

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

  // Held only to set, clear or compare `writing`, never across a wait. The stop signal is emptied
  // under it whenever `writing` is set or cleared, and given only under it while `writing` names a
  // cancelled proposal, so that a stop meant for one write never reaches the next.
  std::mutex lock;
  std::optional<std::string> writing;  // the proposal being written, under lock
  runtime::WakeSignal wake;            // wakes the task at once
  runtime::WakeSignal stop;            // stops the proposal being written
  std::atomic<Phase> phase{Phase::leasing};
};

// The lease answer: read in any order, unknown members passed over, each of the three required once.
struct Leased {
  std::string lease;  // opaque, sent back with the answer or the failure
  core::proposals::Proposal proposal;
  core::activities::Activity activity;

  static constexpr auto describe() {
    return core::json::record<Leased>("", core::json::field<&Leased::lease>("lease"),
                                      core::json::field<&Leased::proposal>("proposal"),
                                      core::json::field<&Leased::activity>("activity"));
  }
};
QV_JSON(Leased);

// How long the loop waits when it has nothing to write; in one place so that tests can shorten it.
std::chrono::milliseconds& idle_wait();

// Something new may wait on the server: the next wait ends at once (one wake however many came).
void wake(Writer& writer);
// Stops the write in progress when its proposal is among the ids; otherwise nothing.
void stop_cancelled(Writer& writer, std::span<const std::string> ids);

// The loop: leases, writes, announces `proposals` after each write, waits when there is nothing to
// do. Never returns.
awaitable<void> lease_loop(std::shared_ptr<Writer> writer);
awaitable<void> run(std::shared_ptr<Writer> writer);

// Starts the task on the shared runtime and lets it run for the whole run.
void start(const asio::any_io_executor& ex, std::shared_ptr<Writer> writer);

}  // namespace quorvel::writer
