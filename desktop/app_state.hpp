#pragma once
// The one state of the window application, built once by the start-up sequence and shared by every
// command, MCP tool, the menu and the background tasks for the whole run. Nothing replaces a field
// once start-up has finished; fields that change during the run sit behind the lock beside them.

#include <deque>
#include <memory>
#include <optional>
#include <tuple>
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
class Account;
class Analytics;
class Assets;
class Refs;
class Bulk;
class Chats;
class Companies;
class Dashboard;
class Engagements;
class Ideas;
class Issues;
class Knowledge;
class Leads;
class Members;
class Messages;
class Metrics;
class Notes;
class Profiles;
class Projects;
class ProfileViews;
class Publications;
class Proposals;
class References;
class Research;
class Responses;
class Review;
class Runs;
class Settings;
class Skills;
class Stages;
class Strategy;
class Tags;
class Visits;
class Github;
class Annotations;
class Pulls;
class Diffs;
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

  // Built before the services, which are handed them.
  // The values the "@" search keeps for a minute, each empty at start (state/references.hpp).
  const std::unique_ptr<state::RecentValues> recent;
  extension::InstalledVersion extension_version;  // as the extension last reported it, this run
  // The latest pages the browser extension sent, oldest first; nothing of them reaches the disk.
  Locked<std::deque<std::shared_ptr<const page::KeptPage>>> kept_pages;

  const std::unique_ptr<state::Account> account;
  const std::unique_ptr<state::Members> members;
  const std::unique_ptr<state::Knowledge> knowledge;
  const std::unique_ptr<state::Settings> settings;
  const std::unique_ptr<state::Leads> leads;
  const std::unique_ptr<state::Tags> tags;
  const std::unique_ptr<state::Review> review;
  const std::unique_ptr<state::Engagements> engagements;
  const std::unique_ptr<state::Responses> responses;
  const std::unique_ptr<state::ProfileViews> profile_views;
  const std::unique_ptr<state::Notes> notes;
  const std::unique_ptr<state::Skills> skills;
  const std::unique_ptr<state::Bulk> bulk;
  const std::unique_ptr<state::Chats> chats;
  const std::unique_ptr<state::Runs> runs;
  const std::unique_ptr<state::Companies> companies;
  const std::unique_ptr<state::Strategy> strategy;
  const std::unique_ptr<state::Profiles> profiles;
  const std::unique_ptr<state::Proposals> proposals;
  const std::unique_ptr<state::Research> research;
  const std::unique_ptr<state::Stages> stages;
  const std::unique_ptr<state::Analytics> analytics;
  const std::unique_ptr<state::Metrics> metrics;
  const std::unique_ptr<state::Visits> visits;
  const std::unique_ptr<state::Dashboard> dashboard;
  const std::unique_ptr<state::Ideas> ideas;
  const std::unique_ptr<state::Assets> assets;
  const std::unique_ptr<state::Refs> refs;
  const std::unique_ptr<state::Github> github;
  const std::unique_ptr<state::Annotations> annotations;
  const std::unique_ptr<state::Pulls> pulls;
  const std::unique_ptr<state::Diffs> diffs;
  const std::unique_ptr<state::Issues> issues;
  const std::unique_ptr<state::Projects> projects;
  const std::unique_ptr<state::Publications> publications;
  // After the services they look things up through.
  const std::unique_ptr<state::References> references;
  const std::unique_ptr<state::Messages> messages;

  // The service of type S, which a command binds to (commands::Registry); a new domain's service is
  // listed here beside its member above.
  template <class S>
  S& service() {
    return *std::get<const std::unique_ptr<S>&>(std::tie(account, members, knowledge, settings, leads, tags, review,
                                                          engagements, responses, profile_views, notes, skills, bulk, chats,
                                                          runs, companies, strategy, profiles,
                                                          proposals, research, stages, analytics, metrics, visits,
                                                          dashboard, ideas, assets, refs, github, annotations,
                                                          pulls, diffs, issues, projects, publications, references,
                                                          messages));
  }

  // The move with the proposal writer's shared object; none only while start-up builds the state.
  std::optional<std::pair<std::shared_ptr<Move>, std::shared_ptr<writer::Writer>>> data_move;
  runtime::AsyncMutex gate;

  // What the move's job is handed when a command starts it.
  move::Job move_job();

  // The services a message's references and snapshots are read through.
  state::Lookups lookups();

 private:
  std::unique_ptr<updates::Activity> activity_;
};

}  // namespace quorvel
