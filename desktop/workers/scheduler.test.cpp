#include "workers/scheduler.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "connection/cloud.hpp"
#include "core/runs.hpp"
#include "runtime/runtime.hpp"
#include "schedule/local_time.hpp"
#include "state/announce.hpp"
#include "support/async.hpp"
#include "support/connection.hpp"
#include "support/fake_api.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"
#include "workers/monitor.hpp"
#include "workers/writer.hpp"

namespace quorvel::scheduler {
namespace {

using namespace std::chrono_literals;
using date::local_days;
using date::year;
using json = nlohmann::ordered_json;
using testing::Reply;

const date::local_days day = local_days{year{2026} / 10 / 10};

TEST(SchedulerSlots, the_latest_slot_that_has_come_by_whole_seconds) {
  struct Case {
    std::chrono::seconds time;
    const char* slot;
  };
  const Case cases[] = {
      {0s, "2026-10-09T13:00"},
      {7h + 59min + 59s, "2026-10-09T13:00"},
      {8h, "2026-10-10T08:00"},
      {12h + 59min + 59s, "2026-10-10T08:00"},
      {13h, "2026-10-10T13:00"},
      {23h + 59min + 59s, "2026-10-10T13:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(slot_text(latest_slot(day + c.time)), c.slot) << c.time.count();
  // The first of a month looks back into the month before.
  EXPECT_EQ(slot_text(latest_slot(local_days{year{2026} / 3 / 1} + 1h)), "2026-02-28T13:00");
}

core::runs::Run run_of(std::string slot, core::runs::Status status, std::int64_t started_at) {
  core::runs::Run run;
  run.id = "r-" + std::to_string(started_at);
  run.trigger = core::runs::Trigger::scheduled;
  run.slot = std::move(slot);
  run.status = status;
  run.started_at = started_at;
  return run;
}

TEST(SchedulerSlots, a_slot_is_due_until_a_run_handles_it_and_retried_after_failures) {
  using core::runs::Status;
  const std::string slot = "2026-10-10T08:00";
  const std::int64_t now = 100'000'000;
  const std::int64_t minute = 60'000;
  auto failed = [&](std::int64_t ago) { return run_of(slot, Status::failed, now - ago); };
  core::runs::Run manual = run_of(slot, Status::succeeded, now);
  manual.slot = std::nullopt;
  struct Case {
    const char* what;
    std::vector<core::runs::Run> latest;  // latest first
    SlotState state;
  };
  const Case cases[] = {
      {"no run", {}, SlotState::due},
      {"only other slots and manual runs",
       {run_of("2026-10-09T13:00", Status::running, now), manual, run_of("2026-10-10T13:00", Status::succeeded, now)},
       SlotState::due},
      {"succeeded", {run_of(slot, Status::succeeded, now - 1)}, SlotState::handled},
      {"partial after a failure", {run_of(slot, Status::partial, now - 1), failed(20 * minute)}, SlotState::handled},
      {"running", {run_of(slot, Status::running, now)}, SlotState::handled},
      {"one failed 10 minutes ago", {failed(10 * minute)}, SlotState::waiting},
      {"one failed 15 minutes ago", {failed(15 * minute)}, SlotState::due},
      {"two failed, the earlier 15 minutes ago", {failed(1 * minute), failed(15 * minute)}, SlotState::due},
      {"two failed, the earlier 14 minutes ago", {failed(1 * minute), failed(14 * minute)}, SlotState::waiting},
      {"three failed", {failed(1 * minute), failed(30 * minute), failed(60 * minute)}, SlotState::given_up},
  };
  for (const auto& c : cases) EXPECT_EQ(slot_state(slot, c.latest, now), c.state) << c.what;
}

}  // namespace
}  // namespace quorvel::scheduler
