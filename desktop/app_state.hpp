#pragma once
// The one state of the window application, built once by the start-up sequence and shared by every
// command, MCP tool, the menu and the background tasks for the whole run. Nothing replaces a field
// once start-up has finished; fields that change during the run sit behind the lock beside them.

#include <deque>
#include <memory>
#include <optional>
#include <utility>

#include "integrations/extension.hpp"
#include "runtime/asio.hpp"
#include "runtime/locked.hpp"
#include "runtime/sync.hpp"
#include "state/lookups.hpp"
#include "state/shared.hpp"

namespace quorvel {

class Move;
namespace move {
struct Job;
}
namespace updates {
class Activity;
}
namespace page {
struct KeptPage;
}
namespace state {
struct RecentValues;
}  // namespace state

// The shared parts (state::Shared) and one service per domain (state/<domain>.hpp), which holds the
// domain's use-cases and caches; beside them only what belongs to no domain yet.
class AppState : public state::Shared {
 public:
  using Parts = state::Parts;

  // An empty page queue, no move yet; the live relay and the diff-progress slot are placeholders
  // until the with_ steps below put them in.
  AppState(const asio::any_io_executor& ex, Parts parts);
  explicit AppState(const asio::any_io_executor& ex);
  ~AppState();

  // What the update checker's quiet test reads: a weak reference that never keeps the state alive.
  static std::weak_ptr<updates::Activity> activity(const std::shared_ptr<AppState>& state);

  static std::unique_ptr<AppState> with_move(std::unique_ptr<AppState> state, std::shared_ptr<Move> move,
                                             std::shared_ptr<writer::Writer> writer);
  static std::unique_ptr<AppState> with_live(std::unique_ptr<AppState> state, std::shared_ptr<LiveHub> live);
  static std::unique_ptr<AppState> with_diff_progress(std::unique_ptr<AppState> state,
                                                      std::shared_ptr<differ::Slot> slot);

  // The values the "@" search keeps for a minute, each empty at start (state/references.hpp). It and
  // the kept pages come before the services, which are handed them.
  const std::unique_ptr<state::RecentValues> recent;
  extension::InstalledVersion extension_version;  // as the extension last reported it, this run
  // The latest pages the browser extension sent, oldest first; nothing of them reaches the disk.
  Locked<std::deque<std::shared_ptr<const page::KeptPage>>> kept_pages;

 private:
  // One per domain, built in their order after the values above, which they are handed.
  struct Services;
  const std::unique_ptr<Services> services_;

 public:
  // The service of type S (state/<domain>.hpp), which a command or a tool binds to. The services
  // are listed once, in app_state.cpp, so that a new domain rebuilds only its own files there; a type
  // that is not one of them fails to link.
  template <class S>
  S& service();

  // The move with the proposal writer's shared object; none only while start-up builds the state.
  std::optional<std::pair<std::shared_ptr<Move>, std::shared_ptr<writer::Writer>>> data_move;
  runtime::AsyncMutex gate;

  // What the move's job is handed when a command starts it.
  move::Job move_job();

  // The services a message's references and snapshots are read through.
  state::Lookups lookups();

 private:
  // The service of type S on the parts and the services built before it (app_state.cpp).
  template <class S>
  std::unique_ptr<S> build();

  std::unique_ptr<updates::Activity> activity_;
};

}  // namespace quorvel
