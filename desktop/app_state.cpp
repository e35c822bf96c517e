#include "app_state.hpp"

#include <tuple>
#include <type_traits>

#include "agent/assistant.hpp"
#include "move/move.hpp"
#include "state/account.hpp"
#include "state/bulk.hpp"
#include "state/chats.hpp"
#include "state/companies.hpp"
#include "state/status.hpp"
#include "state/engagements.hpp"
#include "state/profile_views.hpp"
#include "state/responses.hpp"
#include "state/knowledge.hpp"
#include "state/leads.hpp"
#include "state/ideas.hpp"
#include "state/members.hpp"
#include "state/publications.hpp"
#include "state/notes.hpp"
#include "state/messages.hpp"
#include "state/references.hpp"
#include "state/assets.hpp"
#include "state/refs.hpp"
#include "state/issues.hpp"
#include "state/projects.hpp"
#include "state/review.hpp"
#include "state/profiles.hpp"
#include "state/proposals.hpp"
#include "state/metrics.hpp"
#include "state/research.hpp"
#include "state/analytics.hpp"
#include "state/runs.hpp"
#include "state/settings.hpp"
#include "state/skills.hpp"
#include "state/stages.hpp"
#include "state/strategy.hpp"
#include "state/tags.hpp"
#include "state/visits.hpp"
#include "state/github.hpp"
#include "state/annotations.hpp"
#include "state/pulls.hpp"
#include "state/diffs.hpp"
#include "updates/checker.hpp"
#include "workers/monitor.hpp"

namespace quorvel {

// The services, one per domain (state/<domain>.hpp), each holding its domain's use-cases and caches,
// in the order they are built: one that is handed another comes after it. A new domain is one line
// here and its header's include above.
#define QV_SERVICES(X)           \
  X(Account, account)            \
  X(Members, members)            \
  X(Knowledge, knowledge)        \
  X(Settings, settings)          \
  X(Leads, leads)                \
  X(Tags, tags)                  \
  X(Review, review)              \
  X(Engagements, engagements)    \
  X(Responses, responses)        \
  X(ProfileViews, profile_views) \
  X(Notes, notes)                \
  X(Skills, skills)              \
  X(Bulk, bulk)                  \
  X(Chats, chats)                \
  X(Runs, runs)                  \
  X(Companies, companies)        \
  X(Strategy, strategy)          \
  X(Profiles, profiles)          \
  X(Proposals, proposals)        \
  X(Research, research)          \
  X(Stages, stages)              \
  X(Analytics, analytics)        \
  X(Metrics, metrics)            \
  X(Visits, visits)              \
  X(Dashboard, dashboard)        \
  X(Ideas, ideas)                \
  X(Assets, assets)              \
  X(Refs, refs)                  \
  X(Github, github)              \
  X(Annotations, annotations)    \
  X(Pulls, pulls)                \
  X(Diffs, diffs)                \
  X(Issues, issues)              \
  X(Projects, projects)          \
  X(Publications, publications)  \
  X(References, references)      \
  X(Messages, messages)

struct AppState::Services {
#define QV_SERVICE_MEMBER(type, name) std::unique_ptr<state::type> name;
  QV_SERVICES(QV_SERVICE_MEMBER)
#undef QV_SERVICE_MEMBER
};

template <class S>
S& AppState::service() {
#define QV_SERVICE_FIND(type, name) \
  if constexpr (std::is_same_v<S, state::type>) return *services_->name;
  QV_SERVICES(QV_SERVICE_FIND)
#undef QV_SERVICE_FIND
}

#define QV_SERVICE_INSTANTIATE(type, name) template state::type& AppState::service<state::type>();
QV_SERVICES(QV_SERVICE_INSTANTIATE)
#undef QV_SERVICE_INSTANTIATE

namespace {

// The quiet test of the update checker, read from the state it belongs to.
class StateActivity final : public updates::Activity {
 public:
  explicit StateActivity(AppState& state) : state_(state) {}

  bool run_in_progress() override {
    if (!state_.monitor) return false;
    // Taken without waiting and given back at once: a permit that cannot be taken is a run.
    auto permit = state_.monitor->one_run.try_acquire();
    return !permit;
  }

  bool chat_being_answered() override { return state_.assistant && state_.assistant->answering(); }

 private:
  AppState& state_;
};

}  // namespace

AppState::~AppState() = default;

AppState::AppState(const asio::any_io_executor& ex) : AppState(ex, Parts{}) {}

std::weak_ptr<updates::Activity> AppState::activity(const std::shared_ptr<AppState>& state) {
  // Shares the state's ownership, so the reference expires with the state.
  return std::shared_ptr<updates::Activity>(state, state->activity_.get());
}

// A service is built on the shared parts alone, unless it is handed more below.
template <class S>
std::unique_ptr<S> AppState::build() {
  return std::make_unique<S>(static_cast<state::Shared&>(*this));
}

// The move is put in after start-up has built the state, so the flag is read at each call.
template <>
std::unique_ptr<state::Knowledge> AppState::build() {
  return std::make_unique<state::Knowledge>(
      *this, [this] { return data_move && data_move->first && data_move->first->running.load(); });
}

template <>
std::unique_ptr<state::Refs> AppState::build() {
  return std::make_unique<state::Refs>(*this, service<state::Assets>());
}

template <>
std::unique_ptr<state::References> AppState::build() {
  return std::make_unique<state::References>(lookups());
}

template <>
std::unique_ptr<state::Messages> AppState::build() {
  return std::make_unique<state::Messages>(*this, lookups(), kept_pages);
}

AppState::AppState(const asio::any_io_executor& ex, Parts parts)
    : Shared(ex, std::move(parts)),
      recent(std::make_unique<state::RecentValues>(ex)),
      services_(std::make_unique<Services>()),
      gate(ex),
      activity_(std::make_unique<StateActivity>(*this)) {
  // In the list's order: a service may be handed one built before it.
#define QV_SERVICE_BUILD(type, name) services_->name = build<state::type>();
  QV_SERVICES(QV_SERVICE_BUILD)
#undef QV_SERVICE_BUILD
}

state::Lookups AppState::lookups() {
  return {*this,
          service<state::Ideas>(),
          service<state::Leads>(),
          service<state::Publications>(),
          service<state::Settings>(),
          service<state::Strategy>(),
          *recent};
}

move::Job AppState::move_job() {
  move::Job job{cloud, monitor, assistant, announce, wake_writer, wake_differ, nullptr, nullptr};
  if (data_move) std::tie(job.move, job.writer) = *data_move;
  return job;
}

std::unique_ptr<AppState> AppState::with_move(std::unique_ptr<AppState> state, std::shared_ptr<Move> move,
                                              std::shared_ptr<writer::Writer> writer) {
  state->data_move.emplace(std::move(move), std::move(writer));
  return state;
}

std::unique_ptr<AppState> AppState::with_live(std::unique_ptr<AppState> state, std::shared_ptr<LiveHub> live) {
  state->live = std::move(live);
  return state;
}

std::unique_ptr<AppState> AppState::with_diff_progress(std::unique_ptr<AppState> state,
                                                       std::shared_ptr<differ::Slot> slot) {
  state->diff_slot = std::move(slot);
  return state;
}

}  // namespace quorvel
