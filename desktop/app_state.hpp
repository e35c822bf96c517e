#pragma once
// The one state of the window application, built once by the start-up sequence and shared by every
// command, MCP tool, the menu and the background tasks for the whole run. Nothing replaces a field
// once start-up has finished; fields that change during the run sit behind the lock beside them.

#include <deque>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "integrations/extension.hpp"
#include "runtime/asio.hpp"
#include "runtime/locked.hpp"
#include "runtime/sync.hpp"
#include "state/lookups.hpp"
#include "state/shared.hpp"

// The services, one per domain (state/<domain>.hpp), each holding its domain's use-cases and caches,
// in the order they are built: one that is handed another comes after it. A new domain is one line
// here and its header's include in app_state.cpp.
#define QV_SERVICES(X)            \
  X(Account, account)             \
  X(Members, members)             \
  X(Knowledge, knowledge)         \
  X(Settings, settings)           \
  X(Leads, leads)                 \
  X(Tags, tags)                   \
  X(Review, review)               \
  X(Engagements, engagements)     \
  X(Responses, responses)         \
  X(ProfileViews, profile_views)  \
  X(Notes, notes)                 \
  X(Skills, skills)               \
  X(Bulk, bulk)                   \
  X(Chats, chats)                 \
  X(Runs, runs)                   \
  X(Companies, companies)         \
  X(Strategy, strategy)           \
  X(Profiles, profiles)           \
  X(Proposals, proposals)         \
  X(Research, research)           \
  X(Stages, stages)               \
  X(Analytics, analytics)         \
  X(Metrics, metrics)             \
  X(Visits, visits)               \
  X(Dashboard, dashboard)         \
  X(Ideas, ideas)                 \
  X(Assets, assets)               \
  X(Refs, refs)                   \
  X(Github, github)               \
  X(Annotations, annotations)     \
  X(Pulls, pulls)                 \
  X(Diffs, diffs)                 \
  X(Issues, issues)               \
  X(Projects, projects)           \
  X(Publications, publications)   \
  X(References, references)       \
  X(Messages, messages)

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
#define QV_SERVICE_DECLARE(type, name) class type;
QV_SERVICES(QV_SERVICE_DECLARE)
#undef QV_SERVICE_DECLARE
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

#define QV_SERVICE_MEMBER(type, name) const std::unique_ptr<state::type> name;
  QV_SERVICES(QV_SERVICE_MEMBER)
#undef QV_SERVICE_MEMBER

  // The service of type S, which a command binds to (commands::Registry).
  template <class S>
  S& service() {
#define QV_SERVICE_IS(type, name) +std::is_same_v<S, state::type>
    static_assert((0 QV_SERVICES(QV_SERVICE_IS)) == 1, "not a service of the application state");
#undef QV_SERVICE_IS
    S* found = nullptr;
#define QV_SERVICE_FIND(type, name) \
  if constexpr (std::is_same_v<S, state::type>) found = name.get();
    QV_SERVICES(QV_SERVICE_FIND)
#undef QV_SERVICE_FIND
    return *found;
  }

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
