#include "app_state.hpp"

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

AppState::AppState(const asio::any_io_executor& ex, Parts parts)
    : Shared(ex, std::move(parts)),
      recent(std::make_unique<state::RecentValues>(ex)),
      account(std::make_unique<state::Account>(*this)),
      members(std::make_unique<state::Members>(*this)),
      // The move is put in after start-up has built the state, so the flag is read at each call.
      knowledge(std::make_unique<state::Knowledge>(
          *this, [this] { return data_move && data_move->first && data_move->first->running.load(); })),
      settings(std::make_unique<state::Settings>(*this)),
      leads(std::make_unique<state::Leads>(*this)),
      tags(std::make_unique<state::Tags>(*this)),
      review(std::make_unique<state::Review>(*this)),
      engagements(std::make_unique<state::Engagements>(*this)),
      responses(std::make_unique<state::Responses>(*this)),
      profile_views(std::make_unique<state::ProfileViews>(*this)),
      notes(std::make_unique<state::Notes>(*this)),
      skills(std::make_unique<state::Skills>(*this)),
      bulk(std::make_unique<state::Bulk>(*this)),
      chats(std::make_unique<state::Chats>(*this)),
      runs(std::make_unique<state::Runs>(*this)),
      companies(std::make_unique<state::Companies>(*this)),
      strategy(std::make_unique<state::Strategy>(*this)),
      profiles(std::make_unique<state::Profiles>(*this)),
      proposals(std::make_unique<state::Proposals>(*this)),
      research(std::make_unique<state::Research>(*this)),
      stages(std::make_unique<state::Stages>(*this)),
      analytics(std::make_unique<state::Analytics>(*this)),
      metrics(std::make_unique<state::Metrics>(*this)),
      visits(std::make_unique<state::Visits>(*this)),
      dashboard(std::make_unique<state::Dashboard>(*this)),
      ideas(std::make_unique<state::Ideas>(*this)),
      assets(std::make_unique<state::Assets>(*this)),
      refs(std::make_unique<state::Refs>(*this, *assets)),
      github(std::make_unique<state::Github>(*this)),
      annotations(std::make_unique<state::Annotations>(*this)),
      pulls(std::make_unique<state::Pulls>(*this)),
      diffs(std::make_unique<state::Diffs>(*this)),
      issues(std::make_unique<state::Issues>(*this)),
      projects(std::make_unique<state::Projects>(*this)),
      publications(std::make_unique<state::Publications>(*this)),
      references(std::make_unique<state::References>(lookups())),
      messages(std::make_unique<state::Messages>(*this, lookups(), kept_pages)),
      gate(ex),
      activity_(std::make_unique<StateActivity>(*this)) {}

state::Lookups AppState::lookups() {
  return {*this, *ideas, *leads, *publications, *settings, *strategy, *recent};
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
