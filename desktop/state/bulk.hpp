#pragma once
// The bulk service: the actions on many schedules or activities that the assistant asks for. The
// one-statement actions send the selection itself (a chunk per 1000 ids) and answer a count; the
// scheduling of many takes at most AT_ONCE activities a call, one request each.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bulk.hpp"
#include "core/topics.hpp"
#include "core/schedules.hpp"
#include "remote/bulk.hpp"
#include "remote/walk.hpp"
#include "runtime/asio.hpp"

namespace quorvel::state {

struct Shared;

namespace bulk {
using quorvel::core::bulk::Many;

// What is done with the ids the server reported, before the topic is announced.
using Applied = std::function<void(const std::vector<std::string>& done)>;

// A one-statement action's answer: the count of the named ids done (or of every id reported, for a
// selection of all), the others skipped with the reason. The topic is announced once the server
// answered, and also when a later chunk failed after earlier ones were applied (the failure is
// then the answer); a failure before anything was applied announces nothing.
quorvel::core::Result<Many> counted(Shared& shared, quorvel::core::Topic topic, remote::Chunked chunked,
                                    const std::vector<std::string>* named, std::string_view reason,
                                    const Applied& applied = {});

// Every schedule in the status, page after page of 100 in the server's order, counted in `kept`.
Task<remote::Held<core::schedules::Schedule>> schedules_in(const cloud::Scope& scope, core::schedules::Status status,
                                                           cloud::limits::Kept& kept);
}  // namespace bulk

class Bulk {
 public:
  explicit Bulk(Shared& shared) : shared_(shared) {}

  // Each announces its topic once the server answered, whatever it did, and also when a later
  // chunk failed after earlier ones were applied; a failure before anything was applied announces
  // nothing.
  Task<bulk::Many> cancel_schedules(core::bulk::Schedules selection);
  Task<bulk::Many> archive_activities(core::bulk::Activities selection);
  // Until the start of tomorrow in local time.
  Task<bulk::Many> snooze_activities(core::bulk::Activities selection);
  Task<bulk::Many> settle_activities(core::bulk::Activities selection);

  // Schedules an engagement for each activity, the one given or the one its proposal suggests,
  // settling each one scheduled when asked; announces `schedules` then `activities` once the items
  // were tried.
  Task<core::bulk::Bulk> schedule_activities(core::bulk::Activities selection,
                                             std::optional<core::schedules::Engage> engage, bool settle);

  // Retries the schedules named (repeats tried again), or the latest failure of each part with
  // nothing waiting to go out again, at most AT_ONCE one after another; announces `schedules` once
  // they were tried. A failing walk of the selection of all is the answer, before any retry.
  Task<core::bulk::Bulk> retry_schedules(core::bulk::Schedules selection);

 private:
  Shared& shared_;
};

}  // namespace quorvel::state
