#pragma once
// The arguments of the schedule tools that are not bulk actions: one engagement to schedule, one
// schedule to retry or cancel, and a page of schedules in some statuses.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"
#include "core/review.hpp"
#include "core/schedules.hpp"
#include "mcp/answers.hpp"
#include "mcp/limits.hpp"
#include "mcp/records.hpp"
#include "runtime/asio.hpp"

namespace quorvel::mcp {

class Server;

namespace json = quorvel::core::json;

struct ScheduleEngagementArgs {
  std::string activity_id;
  quorvel::core::schedules::Engage engage;
  bool now = false;
  static constexpr auto describe() {
    return json::record<ScheduleEngagementArgs>(
               "",
               json::field<&ScheduleEngagementArgs::activity_id>("activityId",
                                                                 "The activity's id, from review or get_activity."),
               json::field<&ScheduleEngagementArgs::engage>(
                   "engage", "What to send: `{ \"reaction\": \"like\", \"repost\": false, \"comment\": \"Well said!\" }`."),
               json::field<&ScheduleEngagementArgs::now>(
                   "now", "True to send all of it at once, skipping the queue; false to pace it."))
        .closed();
  }
};
QV_JSON(ScheduleEngagementArgs);

struct ScheduleArgs {
  std::string schedule_id;
  static constexpr auto describe() {
    return json::record<ScheduleArgs>(
               "", json::field<&ScheduleArgs::schedule_id>("scheduleId",
                                                           "The schedule's id, from list_schedules or review."))
        .closed();
  }
};
QV_JSON(ScheduleArgs);

struct SchedulesArgs {
  std::vector<quorvel::core::schedules::Status> statuses;
  std::optional<std::string> cursor;
  std::optional<std::uint32_t> limit;
  static constexpr auto describe() {
    return json::record<SchedulesArgs>(
               "",
               json::field<&SchedulesArgs::statuses>(
                   "statuses", "Only schedules in these statuses, e.g. `[\"scheduled\", \"sending\"]` for the queue."),
               json::field<&SchedulesArgs::cursor>("cursor", next_of_previous),
               json::field<&SchedulesArgs::limit>("limit", at_most_100))
        .closed();
  }
};
QV_JSON(SchedulesArgs);

// The tools' bodies, for the main catalogue to register.
// A page of the bounded limit, cut to the answer budget (fit::page) by schedule id.
Task<quorvel::core::review::SchedulePage> list_schedules(Server& server, SchedulesArgs args);

// The page as it fits the budget.
quorvel::core::review::SchedulePage fit_schedules(quorvel::core::review::SchedulePage page,
                                                   std::size_t budget = fit::answer_bytes);

}  // namespace quorvel::mcp
