#pragma once
// The proposal writer's shared object, which the task, the monitor and the commands hold, and the
// proposal it leases.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/announce.hpp"
#include "core/activities.hpp"
#include "core/proposals.hpp"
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

}  // namespace quorvel::writer
