#include "state/bulk.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "transport/answer_limit.hpp"
#include "transport/cloud.hpp"
#include "remote/bulk.hpp"
#include "remote/review.hpp"
#include "remote/schedules.hpp"
#include "remote/walk.hpp"
#include "runtime/at_once.hpp"
#include "schedule/local_time.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace core_bulk = quorvel::core::bulk;
namespace proposals = quorvel::core::proposals;
namespace review = quorvel::core::review;
namespace schedules = quorvel::core::schedules;
using quorvel::core::Result;
using quorvel::core::Topic;

namespace {

// The reasons of the items passed over, and the bulk service's own failures.
constexpr std::string_view not_waiting =
    "It is not one of your schedules still waiting: unknown, being sent, or finished already.";
constexpr std::string_view not_in_review =
    "It is not one of your activities in review: unknown, another member's, settled, deleted or archived already.";
constexpr std::string_view not_unsettled =
    "It is not one of your unsettled activities: unknown, another member's, or settled already.";
constexpr std::string_view no_such_activity = "there is no activity with this id";
constexpr std::string_view nothing_proposed = "Claude has proposed nothing for it yet";
constexpr std::string_view no_tomorrow = "no tomorrow to snooze until";

// How many cards a page of the waiting shelf brings when the scheduling takes its activities there.
constexpr std::uint32_t review_page_size = 100;
// And how many schedules a page of one status, when a retry of all walks them.
constexpr std::uint32_t schedules_page_size = 100;

// A part of a proposal: a schedule's proposal with the kind of its part, whatever the part holds.
using PartKey = std::pair<std::string_view, std::size_t>;
PartKey part_of(const schedules::Schedule& schedule) { return {schedule.proposal_id, schedule.content.index()}; }

// The latest failure of each part (the server lists the latest first) whose part waits for nothing.
std::vector<std::string> worth_retrying(const std::vector<schedules::Schedule>& failed,
                                        const std::vector<schedules::Schedule>& scheduled,
                                        const std::vector<schedules::Schedule>& sending) {
  std::set<PartKey> taken;
  for (const auto& s : scheduled) taken.insert(part_of(s));
  for (const auto& s : sending) taken.insert(part_of(s));
  std::vector<std::string> ids;
  for (const auto& s : failed)
    if (taken.insert(part_of(s)).second) ids.push_back(s.id);
  return ids;
}

// A schedule waiting, going out or sent keeps its activity out of a scheduling from the review.
bool live(const schedules::Schedule& schedule) {
  using enum schedules::Status;
  return schedule.status == scheduled || schedule.status == sending || schedule.status == done;
}

// Each id once, at its first place.
std::vector<std::string> once_each(const std::vector<std::string>& ids) {
  std::vector<std::string> out;
  std::unordered_set<std::string_view> seen;
  for (const auto& id : ids)
    if (seen.insert(id).second) out.push_back(id);
  return out;
}

// The engagement an activity gets: the one given for all, else what its written proposal suggests.
std::optional<schedules::Engage> engagement_for(const std::optional<schedules::Engage>& given,
                                                const std::optional<proposals::Proposal>& proposal) {
  if (given) return given;
  if (!proposal || proposal->status != proposals::Status::written) return std::nullopt;
  std::optional<std::string> picked;
  for (const auto& choice : proposal->choices)
    if (choice.pick) {
      picked = choice.text;
      break;
    }
  if (proposal->kind == proposals::Kind::reply || !proposal->suggestion) return schedules::Engage{{}, false, picked};
  const auto& suggestion = *proposal->suggestion;
  return schedules::Engage{suggestion.reaction, suggestion.action == proposals::Action::repost,
                           suggestion.action == proposals::Action::comment ? picked : std::nullopt};
}

}  // namespace

namespace bulk {

// Chunks answered before a failure stay applied, so their ids are handed on and their topic is
// announced before the failure is answered.
Result<Many> counted(Shared& shared, Topic topic, remote::Chunked chunked, const std::vector<std::string>* named,
                     std::string_view reason, const Applied& applied) {
  if (chunked.failure) {
    if (chunked.answered > 0) {
      if (applied) applied(chunked.ids);
      shared.announce({topic});
    }
    return quorvel::core::fail(std::move(*chunked.failure));
  }
  if (applied) applied(chunked.ids);
  shared.announce({topic});
  return Many::from_done(named, chunked.ids, reason);
}

Task<remote::Held<schedules::Schedule>> schedules_in(const cloud::Scope& scope, schedules::Status status,
                                                    cloud::limits::Kept& kept) {
  const std::vector<schedules::Status> one(1, status);
  remote::Held<schedules::Schedule> all;
  remote::Walk walk;
  for (;;) {
    QV_CO_TRY(auto page, co_await remote::schedules::list(scope, one, walk.from(), schedules_page_size));
    const std::size_t items = page.schedules.size();
    QV_CO_CHECK(all.take(page.schedules, kept));
    QV_CO_TRY(const bool more, walk.went_on(std::move(page.next), items));
    if (!more) break;
  }
  co_return all;
}

}  // namespace bulk

Task<bulk::Many> Bulk::cancel_schedules(core_bulk::Schedules selection) {
  QV_CO_TRY(auto scope, shared_.scope());
  auto chunked = co_await remote::cancel_many(scope, "/schedules/cancel", selection);
  co_return bulk::counted(shared_, Topic::schedules, std::move(chunked), core_bulk::named_ids(selection), not_waiting);
}

Task<bulk::Many> Bulk::archive_activities(core_bulk::Activities selection) {
  QV_CO_TRY(auto scope, shared_.scope());
  auto chunked = co_await remote::review::update_many(scope, "/activities/archive", selection);
  co_return bulk::counted(shared_, Topic::activities, std::move(chunked), core_bulk::named_ids(selection), not_in_review);
}

Task<bulk::Many> Bulk::snooze_activities(core_bulk::Activities selection) {
  // Before the sign-in is looked at: without a tomorrow there is nothing to ask.
  auto until = schedule::tomorrow_start_ms();
  if (!until) co_return quorvel::core::fail(std::string(no_tomorrow));
  QV_CO_TRY(auto scope, shared_.scope());
  nlohmann::ordered_json extra = nlohmann::ordered_json::object();
  extra["until"] = *until;
  auto chunked = co_await remote::review::update_many(scope, "/activities/snooze", selection, extra);
  co_return bulk::counted(shared_, Topic::activities, std::move(chunked), core_bulk::named_ids(selection), not_unsettled);
}

Task<bulk::Many> Bulk::settle_activities(core_bulk::Activities selection) {
  QV_CO_TRY(auto scope, shared_.scope());
  auto chunked = co_await remote::review::update_many(scope, "/activities/settle", selection);
  co_return bulk::counted(shared_, Topic::activities, std::move(chunked), core_bulk::named_ids(selection), not_unsettled);
}

Task<core_bulk::Bulk> Bulk::schedule_activities(core_bulk::Activities selection,
                                                std::optional<schedules::Engage> engage, bool settle) {
  QV_CO_TRY(auto scope, shared_.scope());
  core_bulk::Bulk answer;
  std::vector<review::ActivityCard> items;
  // What the cards looked up or walked may keep together.
  cloud::limits::Kept kept(co_await asio::this_coro::executor);
  if (const auto* named = core_bulk::named_ids(selection)) {
    auto taken = core_bulk::take_at_once(once_each(*named), answer);
    QV_CO_TRY(auto cards, co_await remote::review::cards(scope, taken, kept));
    // Only the asked ids' cards, each once, in the server's order.
    std::unordered_set<std::string_view> asked(taken.begin(), taken.end());
    std::unordered_set<std::string> found;
    for (auto& card : cards.items)
      if (asked.contains(card.activity.id) && found.insert(card.activity.id).second) items.push_back(std::move(card));
    for (const auto& id : taken)
      if (!found.contains(id)) answer.skipped.push_back({id, std::string(no_such_activity)});
  } else {
    // The whole waiting shelf first, so that `remaining` counts everything left.
    const auto importance = std::get<core_bulk::Review>(selection).importance;
    remote::Held<review::ActivityCard> waiting;
    remote::Walk walk;
    for (;;) {
      QV_CO_TRY(auto page, co_await remote::review::cards_page(scope, review::Shelf::waiting, importance, walk.from(),
                                                               review_page_size));
      for (auto& card : page.cards) {
        if (std::none_of(card.schedules.begin(), card.schedules.end(), live)) {
          QV_CO_CHECK(waiting.take(std::move(card), kept));
        }
      }
      QV_CO_TRY(const bool more, walk.went_on(std::move(page.next), page.cards.size()));
      if (!more) break;
    }
    // The shelf past the first AT_ONCE goes with `waiting`, its pages given back.
    answer.remaining = waiting.items.size() > core_bulk::AT_ONCE ? waiting.items.size() - core_bulk::AT_ONCE : 0;
    const auto first = std::min(waiting.items.size(), core_bulk::AT_ONCE);
    items.assign(std::make_move_iterator(waiting.items.begin()),
                 std::make_move_iterator(waiting.items.begin() + static_cast<std::ptrdiff_t>(first)));
  }

  // After a signed-out answer the session is gone: nothing more is sent, and the items left are
  // passed over with that answer's sentence.
  std::optional<std::string> signed_out;
  for (const auto& card : items) {
    const std::string& id = card.activity.id;
    if (signed_out) {
      answer.skipped.push_back({id, *signed_out});
      continue;
    }
    auto chosen = engagement_for(engage, card.proposal);
    if (!chosen) {
      answer.skipped.push_back({id, std::string(nothing_proposed)});
      continue;
    }
    auto scheduled = co_await remote::schedules::schedule(scope, id, *chosen, false);
    if (!scheduled && !shared_.cloud->signed_in()) signed_out = scheduled.error().message;
    if (scheduled && settle) {
      // Its outcome is not the item's: the engagement is scheduled either way.
      auto settled = co_await remote::review::settle(scope, id);
      if (!settled && !shared_.cloud->signed_in()) signed_out = settled.error().message;
    }
    answer.record(id, scheduled);
  }
  shared_.announce({Topic::schedules, Topic::activities});
  co_return answer;
}

Task<core_bulk::Bulk> Bulk::retry_schedules(core_bulk::Schedules selection) {
  QV_CO_TRY(auto scope, shared_.scope());
  std::vector<std::string> ids;
  if (const auto* named = core_bulk::named_ids(selection)) {
    ids = *named;
  } else {
    // The three walks together may keep what one answer may take here.
    cloud::limits::Kept kept(co_await asio::this_coro::executor);
    auto failed = bulk::schedules_in(scope, schedules::Status::failed, kept);
    auto scheduled = bulk::schedules_in(scope, schedules::Status::scheduled, kept);
    auto sending = bulk::schedules_in(scope, schedules::Status::sending, kept);
    auto walks = runtime::all(std::move(failed), std::move(scheduled), std::move(sending));
    QV_CO_TRY(auto walked, co_await std::move(walks));
    ids = worth_retrying(std::get<0>(walked).items, std::get<1>(walked).items, std::get<2>(walked).items);
  }
  core_bulk::Bulk answer;
  ids = core_bulk::take_at_once(std::move(ids), answer);
  // One after another: each retry is due now, in the order asked.
  for (auto& id : ids) {
    auto retried = co_await remote::schedules::retry(scope, id);
    answer.record(std::move(id), retried);
  }
  shared_.announce({Topic::schedules});
  co_return answer;
}

}  // namespace quorvel::state
