#include "state/bulk.hpp"

#include <string_view>

#include "connection/cloud.hpp"
#include "remote/bulk.hpp"
#include "schedule/local_time.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace core_bulk = quorvel::core::bulk;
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

// A one-statement action's answer. Chunks answered before a failure stay applied, so their topic
// is announced before the failure is answered.
Result<bulk::Many> counted(Shared& shared, Topic topic, remote::Chunked chunked,
                           const std::vector<std::string>* named, std::string_view reason) {
  if (chunked.failure) {
    if (chunked.answered > 0) shared.announce({topic});
    return quorvel::core::fail(std::move(*chunked.failure));
  }
  shared.announce({topic});
  return bulk::Many::from_done(named, chunked.ids, reason);
}

}  // namespace

Task<bulk::Many> Bulk::cancel_schedules(core_bulk::Schedules selection) {
  QV_CO_TRY(auto scope, shared_.scope());
  auto chunked = co_await remote::cancel_many(scope, "/schedules/cancel", selection);
  co_return counted(shared_, Topic::schedules, std::move(chunked), core_bulk::named_ids(selection), not_waiting);
}

Task<bulk::Many> Bulk::archive_activities(core_bulk::Activities selection) {
  QV_CO_TRY(auto scope, shared_.scope());
  auto chunked = co_await remote::review::update_many(scope, "/activities/archive", selection);
  co_return counted(shared_, Topic::activities, std::move(chunked), core_bulk::named_ids(selection), not_in_review);
}

Task<bulk::Many> Bulk::snooze_activities(core_bulk::Activities selection) {
  // Before the sign-in is looked at: without a tomorrow there is nothing to ask.
  auto until = schedule::tomorrow_start_ms();
  if (!until) co_return quorvel::core::fail(std::string(no_tomorrow));
  QV_CO_TRY(auto scope, shared_.scope());
  nlohmann::ordered_json extra = nlohmann::ordered_json::object();
  extra["until"] = *until;
  auto chunked = co_await remote::review::update_many(scope, "/activities/snooze", selection, extra);
  co_return counted(shared_, Topic::activities, std::move(chunked), core_bulk::named_ids(selection), not_unsettled);
}

Task<bulk::Many> Bulk::settle_activities(core_bulk::Activities selection) {
  QV_CO_TRY(auto scope, shared_.scope());
  auto chunked = co_await remote::review::update_many(scope, "/activities/settle", selection);
  co_return counted(shared_, Topic::activities, std::move(chunked), core_bulk::named_ids(selection), not_unsettled);
}

}  // namespace quorvel::state
