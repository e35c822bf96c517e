#pragma once
// Monitor runs as the API server keeps them: the run record, a page of runs, and the arguments of
// the assistant's run tools. The server sets a run's status and heardAt; the application reads them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"
#include "core/priority.hpp"

namespace quorvel::core::runs {

enum class Trigger : std::uint8_t { scheduled, manual };
constexpr auto describe(Trigger) {
  using enum Trigger;
  return json::enumeration<Trigger>("", json::word(scheduled, "scheduled"), json::word(manual, "manual"));
}
QV_JSON(Trigger);

// A run is partial when some of its scrapes failed and the rest succeeded.
enum class Status : std::uint8_t { running, succeeded, partial, failed };
constexpr auto describe(Status) {
  using enum Status;
  return json::enumeration<Status>("", json::word(running, "running"), json::word(succeeded, "succeeded"),
                                   json::word(partial, "partial"), json::word(failed, "failed"));
}
QV_JSON(Status);

struct Run {
  std::string id;
  Trigger trigger{};
  std::optional<std::string> slot;  // local wall-clock time, "2026-10-10T08:00"; set exactly when scheduled
  Status status{};
  std::optional<std::int64_t> planned;
  std::optional<priority::Tiers> planned_tiers;
  std::int64_t started_at = 0;
  std::optional<std::int64_t> heard_at;
  std::optional<std::int64_t> finished_at;  // null exactly while running

  friend bool operator==(const Run&, const Run&) = default;
  static constexpr auto describe() {
    return json::record<Run>(
        "", json::field<&Run::id>("id"), json::field<&Run::trigger>("trigger"),
        json::field<&Run::slot>(
            "slot",
            "The schedule slot it covers, as local wall-clock time (\"2026-10-10T08:00\"); `None` for a\nmanual run."),
        json::field<&Run::status>("status"),
        json::field<&Run::planned>(
            "planned",
            "How many leads it set out to check: every lead on the list when it started. It checks them\nin order "
            "until its budget is spent, so those it did not reach are this less its scrapes of\nposts. `None` for "
            "the runs before runs checked leads one by one."),
        json::field<&Run::planned_tiers>("plannedTiers",
                                         "Those leads by the tier each was in (src/priority), adding up to `planned`; "
                                         "`None` for the\nruns before runs recorded it."),
        json::field<&Run::started_at>("startedAt"),
        json::field<&Run::heard_at>(
            "heardAt",
            "When its desktop was last heard from by the API: its start, a report, or the hold it sends\nevery "
            "minute while it runs. A run under way not heard from for minutes is stuck on a\ncomputer that slept or "
            "quit (Runs shows it so, with \"End run\"). `None` for a run this\ndevice kept before the cloud (backup), "
            "or from an API before 1.4.0.")
            .or_default(),
        json::field<&Run::finished_at>("finishedAt"));
  }
};
QV_JSON(Run);

// The latest first; next is the id of the run the following page starts at, passed back as `from`.
struct RunPage {
  std::vector<Run> runs;
  std::optional<std::string> next;

  friend bool operator==(const RunPage&, const RunPage&) = default;
  static constexpr auto describe() {
    return json::record<RunPage>("", json::field<&RunPage::runs>("runs"), json::field<&RunPage::next>("next"));
  }
};
QV_JSON(RunPage);

// The argument of get_run and end_run.
struct RunArgs {
  std::string run_id;

  static constexpr auto describe() {
    return json::record<RunArgs>("", json::field<&RunArgs::run_id>("runId", "The run's id, from get_status."))
        .closed();
  }
};
QV_JSON(RunArgs);

// The argument of list_run_checks; the tool applies the default page size and its bounds.
struct RunChecksArgs {
  std::string run_id;
  std::optional<std::string> cursor;
  std::optional<std::uint32_t> limit;

  static constexpr auto describe() {
    return json::record<RunChecksArgs>(
               "", json::field<&RunChecksArgs::run_id>("runId", "The run's id, from get_status."),
               json::field<&RunChecksArgs::cursor>(
                   "cursor", "Where the page starts: the `next` of the previous page. The first page when left out."),
               json::field<&RunChecksArgs::limit>("limit", "How many to return, at most 100. 50 when left out."))
        .closed();
  }
};
QV_JSON(RunChecksArgs);

}  // namespace quorvel::core::runs
