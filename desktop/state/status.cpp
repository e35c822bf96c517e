/*
 * Gathers the dashboard's status by sending its server requests as one group, then copying the
 * answers into a single record along with what is read locally: the launch setting, the version
 * and any pending update. The next slot is worked out from the clock before the first request. The
 * counts of the review shelves are a smaller group of their own, used both inside the status and
 * alone by `to_review`. A failure in a group fails the call, save for the visits, whose failure is
 * turned into an empty value before it can reach the group.
 */
#include "state/status.hpp"

#include <algorithm>
#include <utility>

#include "transport/cloud.hpp"
#include "core/json/codec.hpp"
#include "remote/proposals.hpp"
#include "remote/review.hpp"
#include "remote/runs.hpp"
#include "remote/schedules.hpp"
#include "remote/settings.hpp"
#include "remote/visits.hpp"
#include "runtime/at_once.hpp"
#include "schedule/local_time.hpp"
#include "state/shared.hpp"
#include "storage/db.hpp"

namespace quorvel::state {

// The counterpart of `QV_JSON(Status)` in the header.
QV_JSON_DEFINE(Status)

namespace {

namespace review = quorvel::core::review;
namespace runs = quorvel::core::runs;
using ScheduleStatus = quorvel::core::schedules::Status;
using ProposalStatus = quorvel::core::proposals::Status;

// Adds the three levels into one figure: 2 high, 3 medium and 5 low give 10.
std::int64_t level_sum(const review::ImportanceCounts& counts) { return counts.high + counts.medium + counts.low; }

// Takes the scope by reference, so the caller has to keep it alive until this task has ended; both
// callers hold it as a local of their own coroutine.
Task<review::ToReview> shelves(const cloud::Scope& scope) {
  auto waiting = remote::review::counts(scope, review::Shelf::waiting);
  auto snoozed = remote::review::counts(scope, review::Shelf::snoozed);
  auto archived = remote::review::counts(scope, review::Shelf::archived);
  auto gathering = runtime::all(std::move(waiting), std::move(snoozed), std::move(archived));
  QV_CO_TRY(auto counted, co_await std::move(gathering));
  const auto& on_waiting = std::get<0>(counted);
  // Filled by position: the waiting total, the waiting counts by level, then the snoozed and the
  // archived totals. The order matters, because the totals are alike and swapping two would still
  // compile.
  co_return review::ToReview{level_sum(on_waiting), on_waiting, level_sum(std::get<1>(counted)),
                             level_sum(std::get<2>(counted))};
}

// The visits' failure of any kind leaves them out; it never fails the status.
Task<std::optional<core::visits::MemberVisits>> visits_if_any(const cloud::Scope& scope) {
  auto reading = remote::visits::own(scope);
  auto read = co_await std::move(reading);
  // The failure becomes a successful empty value, so the group this task joins sees nothing to
  // fail on.
  if (!read) co_return std::optional<core::visits::MemberVisits>();
  co_return std::optional<core::visits::MemberVisits>(std::move(read).value());
}

// The next slot's instant, taken before any request: none while the zone cannot show it.
std::optional<std::int64_t> next_slot_ms() {
  const auto& clock = status_clock();
  auto now = scheduler::local_now(clock);
  if (!now) return std::nullopt;
  // The slot is found in local time and only then turned into an instant, with the zone of the
  // same clock that gave `now`. This step may also come back empty, for a local time it cannot
  // place.
  return schedule::local_to_ms(schedule::LocalTime(scheduler::next_slot(*now)), scheduler::zone_of(clock));
}

}  // namespace

// Made on the first call and shared by the whole process from then on. It is returned as a
// reference that can be written to, so a change made through it shows in later slots.
scheduler::Clock& status_clock() {
  static scheduler::Clock clock;
  return clock;
}

Task<review::ToReview> Dashboard::to_review() {
  QV_CO_TRY(auto scope, shared_.scope());
  auto counting = shelves(scope);
  co_return co_await std::move(counting);
}

Task<Status> Dashboard::status(std::uint32_t limit) {
  // Read before the first suspension, so slow requests cannot push the answer on to a later slot.
  const auto slot_ms = next_slot_ms();
  QV_CO_TRY(auto scope, shared_.scope());

  // The tasks hold references to these until the gathering below ends.
  const std::optional<std::string> first_page;
  const std::vector<ScheduleStatus> waiting{ScheduleStatus::scheduled, ScheduleStatus::sending};
  const std::vector<ScheduleStatus> failed{ScheduleStatus::failed};
  // The order here fixes the indices of `std::get` below, from 0 for the organisation's settings
  // to 9 for the visits; a task put in the middle shifts the ones after it. The page of runs asks
  // for at least one even when `limit` is 0, because the newest run is needed to tell whether one
  // is in progress.
  auto gathering = runtime::all(
      remote::settings::org_settings(scope), remote::collection::runs(scope, first_page, std::max<std::uint32_t>(limit, 1)),
      remote::settings::member_settings(scope), remote::proposals::count(scope, ProposalStatus::writing),
      remote::proposals::count(scope, ProposalStatus::failed), remote::schedules::count(scope, waiting),
      remote::schedules::count(scope, failed), shared_.run_order_snapshot(RunOrderUse::leads), shelves(scope),
      visits_if_any(scope));
  QV_CO_TRY(auto gathered, co_await std::move(gathering));
  auto& org = std::get<0>(gathered);
  auto& page = std::get<1>(gathered);
  auto& member = std::get<2>(gathered);
  auto& snapshot = std::get<7>(gathered);

  Status out;
  // Copied, not moved, as the same run also stays in `recent`. Only the first run of the page is
  // looked at.
  if (!page.runs.empty() && page.runs.front().status == runs::Status::running) out.running = page.runs.front();
  // Matters for a `limit` of 0: one run was fetched, it may have filled `running`, and it is
  // dropped here so that `recent` stays empty.
  if (page.runs.size() > limit) page.runs.resize(limit);
  out.recent = std::move(page.runs);
  out.auto_run = org.auto_run_since.has_value();
  if (out.auto_run) out.next_run_at = slot_ms;
  out.schedule = scheduler::slot_times();
  out.apify_token_hint = std::move(org.secrets.apify_token);
  // Read from the local database after the requests; unlike the visits, its failure fails the
  // whole status.
  auto launch = db::read_launch_at_login(*shared_.database);
  if (!launch) co_return quorvel::core::fail("the database failed: " + launch.error().message);
  out.launch_at_login = *launch;
  out.collect_comments = org.collect_comments;
  out.run_budget_cents = org.run_budget_cents;
  out.posts_per_lead = org.posts_per_lead;
  out.default_owner_id = std::move(org.default_owner_id);
  out.zezarir_key_hint = std::move(org.secrets.zezarir_key);
  out.github_token_hint = std::move(org.secrets.github_token);
  out.zezarir_platform = std::move(member.zezarir_platform);
  out.scheduling = member.scheduling;
  out.auto_react = member.auto_react;
  out.auto_repost = member.auto_repost;
  out.daily_limit = member.daily_limit;
  out.pace = member.pace;
  out.advanced = member.advanced;
  out.model = member.model;
  out.effort = member.effort;
  out.writing = std::get<3>(gathered);
  out.failed_writing = std::get<4>(gathered);
  out.queued = std::get<5>(gathered);
  out.failed = std::get<6>(gathered);
  // Without a snapshot the count is 0, so 0 does not by itself mean that the organisation has no
  // leads.
  out.leads = snapshot ? snapshot->leads.size() : 0;
  out.to_review = std::get<8>(gathered);
  out.version = shared_.app_version;
  // Without an update checker `update` keeps its default value.
  if (shared_.updates) out.update = updates::pending_version(*shared_.updates);
  out.visits = std::move(std::get<9>(gathered));
  co_return out;
}

}  // namespace quorvel::state
