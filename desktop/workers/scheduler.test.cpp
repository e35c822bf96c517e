/*
 * Tests the scheduler in two layers: the slot arithmetic and slot_state as plain functions, then
 * whole ticks against a fake API server. Ticks run on a frozen clock in a fixed zone, so the slot
 * they pick depends on neither the computer's time nor its zone. A tick clears a left-over run,
 * then reads the settings, then the run list, and only then starts a run; the tests tell how far
 * it got from the requests the server saw. A request for the token is the sign that a run started.
 */
#include "workers/scheduler.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/announce.hpp"
#include "transport/cloud.hpp"
#include "core/runs.hpp"
#include "runtime/runtime.hpp"
#include "schedule/local_time.hpp"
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

// Gives run_task a value to return. It stands outside the fixture, whose own tick would hide the
// function called here.
awaitable<bool> ticked(Scheduler& s) {
  co_await tick(s);
  co_return true;
}

const date::time_zone* paris() { return date::locate_zone("Europe/Paris"); }

// Milliseconds since 1970 of a wall-clock time in Paris.
std::int64_t paris_ms(date::local_seconds t) { return *schedule::local_to_ms(schedule::LocalTime(t), paris()); }

// Local midnight, to which the tests add a time of day.
const date::local_days day = local_days{year{2026} / 10 / 10};

// Each boundary is tried a second before and exactly on it: 07:59:59 still belongs to yesterday's
// 13:00, while 08:00:00 is today's first slot.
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

// The id comes from the start time, so runs that started at different moments have different ids.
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
  // A run that succeeded but has no slot: counted by mistake, it would make the slot look handled.
  core::runs::Run manual = run_of(slot, Status::succeeded, now);
  manual.slot = std::nullopt;
  struct Case {
    const char* what;
    std::vector<core::runs::Run> latest;  // latest first
    SlotState state;
  };
  // The wait is 15 minutes, or 900,000 ms, from the start of the earliest failed run. At exactly
  // 15 minutes the slot is due again; at 14 minutes, 840,000 ms, it still waits. With two failures
  // the last in the list decides, so one from a minute ago doesn't hold up the retry.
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

constexpr const char* settings_with = R"({"runBudgetCents":0,"postsPerLead":2,"collectComments":false,"autoRunSince":)";
constexpr const char* settings_end =
    R"(,"importance":{"high":null,"medium":null,"low":null},"mockZezarir":false,"secrets":{}})";

// Puts the moment automatic runs were turned on between the two halves of the settings, or null
// for off.
std::string settings(std::optional<std::int64_t> since) {
  return std::string(settings_with) + (since ? std::to_string(*since) : "null") + settings_end;
}

// One page of the run list with nothing after it. All its runs share one start time.
std::string runs_page(const std::vector<std::pair<std::string, std::string>>& slot_status, std::int64_t started_at) {
  json runs = json::array();
  int n = 0;
  for (const auto& [slot, status] : slot_status)
    runs.push_back({{"id", "r" + std::to_string(++n)},
                    {"trigger", "scheduled"},
                    {"slot", slot},
                    {"status", status},
                    {"startedAt", started_at}});
  return json{{"runs", runs}, {"next", nullptr}}.dump();
}

// The scheduler's ticks against the fake API server, on a clock and zone of the test's.
class SchedulerTick : public ::testing::Test {
 protected:
  void SetUp() override {
    cloud = testing::connect(rt.executor(), fake.origin(), home.path(), R"({"token":"t","org":"o"})");
    writer = std::make_shared<writer::Writer>(rt.executor(), cloud, nullptr, nullptr, Announcer());
    monitor = std::make_shared<Monitor>(rt.executor(), home.path() / "run", cloud, Announcer(), writer);
    // A run that starts asks for the token first; without one it ends before anything is opened.
    fake.route("GET", "/v1/orgs/o/secrets/apify-token", Reply::refusal(404, "No such secret."));
    fake.route("GET", "/v1/orgs/o/leads/all", Reply::json(200, R"({"leads":[]})"));
    fake.route("GET", "/v1/orgs/o/runs/candidates", Reply::json(200, R"({"leads":[]})"));
    fake.route("GET", "/v1/orgs/o/tags", Reply::json(200, R"({"tags":[]})"));
  }

  // A fresh scheduler whose clock stands still at this Paris time and whose left-over run is not
  // yet dealt with. The clock captures the milliseconds by value, so it can outlive this call.
  Scheduler at(date::local_seconds local) {
    const std::int64_t ms = paris_ms(local);
    return Scheduler{cloud, monitor, Clock{[ms] { return ms; }, paris()}};
  }

  void tick(Scheduler& s) { EXPECT_TRUE(testing::run_task(rt.executor(), ticked(s))); }

  // The targets the fake saw, in order.
  std::vector<std::string> targets() const {
    std::vector<std::string> out;
    for (const auto& r : fake.requests()) out.push_back(r.method + " " + r.target);
    return out;
  }
  bool run_started() const { return fake.count("GET", "/v1/orgs/o/secrets/apify-token") > 0; }
  // A started run has ended once it asked for the token and gave its permit back.
  bool wait_for_run_end() {
    // Both conditions are needed, because the permit is also free before the run has taken it. The
    // permit acquired here is dropped at once, so it doesn't block a later run.
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < limit) {
      if (run_started() && monitor->one_run.try_acquire()) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  // The stream is a temporary, closed at the end of the statement, so the text is in the file
  // before a tick reads it. Earlier text is replaced.
  void mark(const std::string& text) const { std::ofstream(home.path() / "run") << text; }

  // Declared first and so destroyed last, after the objects that were given its executor.
  runtime::Runtime rt{2};
  testing::FakeApi fake;
  testing::TempHome home;
  std::shared_ptr<Cloud> cloud;
  std::shared_ptr<writer::Writer> writer;
  std::shared_ptr<Monitor> monitor;
};

// The tick is at 13:30, so the slot in question is 13:00. Turned on at exactly that moment the
// slot is covered; a millisecond later it is not, and the tick ends without reading the run list.
TEST_F(SchedulerTick, runs_the_latest_slot_from_the_moment_automatic_runs_were_turned_on) {
  const auto slot = day + 13h;
  const std::int64_t slot_ms = paris_ms(slot);
  struct Case {
    const char* what;
    std::optional<std::int64_t> since;
    std::string runs;
    // Whether the tick gets as far as the run list, which it reads only for a slot the settings
    // cover.
    bool runs_read;
    bool started;
  };
  const Case cases[] = {
      {"turned on exactly at the slot", slot_ms, runs_page({}, 0), true, true},
      {"turned on before, other slots run", slot_ms - 1, runs_page({{"2026-10-10T08:00", "succeeded"}}, 0), true, true},
      {"turned on a millisecond after the slot", slot_ms + 1, runs_page({}, 0), false, false},
      {"off", std::nullopt, runs_page({}, 0), false, false},
      {"the slot ran", slot_ms, runs_page({{"2026-10-10T13:00", "partial"}}, slot_ms), true, false},
  };
  for (const auto& c : cases) {
    fake.forget_requests();
    fake.route("GET", "/v1/orgs/o/settings", Reply::json(200, settings(c.since)));
    fake.route("GET", "/v1/orgs/o/runs", Reply::json(200, c.runs));
    Reply token = Reply::refusal(404, "No such secret.");
    // Each case holds its token answer under a name of its own.
    token.hold = std::string("token: ") + c.what;
    fake.route("GET", "/v1/orgs/o/secrets/apify-token", token);
    auto s = at(slot + 30min);
    tick(s);
    if (c.started) {
      // The run a tick starts is a task of its own whose five reads go out at once, and the missing
      // token drops the others: its answer waits until all seven requests are in, so that none
      // reaches a later case.
      EXPECT_TRUE(fake.wait_for_requests(7)) << c.what;
      fake.release(token.hold);
      EXPECT_TRUE(wait_for_run_end()) << c.what;
    }
    auto seen = targets();
    ASSERT_FALSE(seen.empty()) << c.what;
    EXPECT_EQ(seen.front(), "GET /v1/orgs/o/settings") << c.what;
    EXPECT_EQ(fake.count("GET", "/v1/orgs/o/runs?limit=20"), c.runs_read ? 1u : 0u) << c.what;
    EXPECT_EQ(run_started(), c.started) << c.what;
    // There is no marker, so the left-over step is done on the first tick whether or not a run
    // follows.
    EXPECT_TRUE(s.cleared) << c.what;
  }
}

TEST_F(SchedulerTick, asks_nothing_while_signed_out_or_moving_and_ends_quietly_on_failures) {
  // With a run to close, a tick that ignored the moving flag would send a finish request.
  mark("r-left");
  cloud->moving_flag()->store(true);
  auto s = at(day + 9h);
  tick(s);
  cloud->moving_flag()->store(false);
  EXPECT_TRUE(fake.requests().empty());
  EXPECT_FALSE(s.cleared);

  // A failed read of the settings or the runs ends the tick; the next one decides afresh.
  fake.route("POST", "/v1/orgs/o/runs/r-left/finish", Reply::refusal(409, "The run is over."));
  fake.route("GET", "/v1/orgs/o/settings", Reply::refusal(500, "down"));
  tick(s);
  // The conflict settled the left-over run before the settings were read, so the failed read
  // doesn't undo it.
  EXPECT_TRUE(s.cleared);
  // Turned on at 0, the start of 1970, so the slot is covered and the tick goes on to the run
  // list.
  fake.route("GET", "/v1/orgs/o/settings", Reply::json(200, settings(0)));
  fake.route("GET", "/v1/orgs/o/runs", Reply::refusal(500, "down"));
  tick(s);
  EXPECT_FALSE(run_started());

  ASSERT_TRUE(cloud->forget_session());
  fake.forget_requests();
  tick(s);
  EXPECT_TRUE(fake.requests().empty());
}

// A finish that succeeds or conflicts settles the run. On another failure the tick reads the run:
// a 404 settles it too, while a run still found, or no answer at all, leaves the marker for the
// next tick.
TEST_F(SchedulerTick, closes_a_left_over_run_or_keeps_its_marker_until_the_server_tells) {
  fake.route("GET", "/v1/orgs/o/settings", Reply::json(200, settings(std::nullopt)));
  // The id "r 1" has a space inside, which trimming the marker keeps and the address encodes as
  // %20.
  const std::string finish = "/v1/orgs/o/runs/r%201/finish";
  const std::string read = "/v1/orgs/o/runs/r%201";
  const std::string run_json =
      R"({"id":"r 1","trigger":"manual","status":"succeeded","startedAt":1,"finishedAt":2})";
  struct Case {
    const char* what;
    Reply finish;
    // The answer to reading the run, given only where the tick is expected to ask.
    std::optional<Reply> read;
    bool cleared;
  };
  Reply unreachable;
  unreachable.close_before_answer = true;
  const Case cases[] = {
      {"finished", Reply::json(200, run_json), std::nullopt, true},
      {"ended already", Reply::refusal(409, "The run is over."), std::nullopt, true},
      {"unknown to the server", Reply::refusal(500, "down"), Reply::refusal(404, "No such run."), true},
      {"still known", Reply::refusal(500, "down"), Reply::json(200, run_json), false},
      {"unreachable", unreachable, unreachable, false},
  };
  for (const auto& c : cases) {
    fake.forget_requests();
    fake.route("POST", finish, c.finish);
    if (c.read) fake.route("GET", read, *c.read);
    mark(" r 1\n");
    // A new scheduler for each case, because one that has cleared its run would not look at the
    // marker again.
    auto s = at(day + 9h);
    tick(s);
    EXPECT_EQ(s.cleared, c.cleared) << c.what;
    EXPECT_EQ(std::filesystem::exists(home.path() / "run"), !c.cleared) << c.what;
    const auto finishes = fake.count("POST", finish);
    EXPECT_GE(finishes, 1u) << c.what;
    EXPECT_EQ(fake.count("GET", read) > 0, c.read.has_value()) << c.what;
    if (!c.cleared) {
      // The next tick sends the finish again.
      tick(s);
      EXPECT_GT(fake.count("POST", finish), finishes) << c.what;
    }
    auto sent = fake.requests();
    ASSERT_FALSE(sent.empty());
    // Closing the run comes before the settings are read, so the first request is the finish.
    EXPECT_EQ(sent.front().body, "{}") << c.what;
    EXPECT_EQ(sent.front().header("authorization"), "Bearer t") << c.what;
  }
}

TEST_F(SchedulerTick, a_blank_marker_or_a_run_in_progress_leaves_nothing_to_close) {
  fake.route("GET", "/v1/orgs/o/settings", Reply::json(200, settings(std::nullopt)));
  // Whitespace alone names no run: the step counts as done and the file stays.
  mark(" \n");
  auto blank = at(day + 9h);
  tick(blank);
  EXPECT_TRUE(blank.cleared);
  EXPECT_TRUE(std::filesystem::exists(home.path() / "run"));

  mark("r-now");
  // Held here, the permit stands for a run of this application, so the marker belongs to that run
  // and must not be closed.
  auto permit = monitor->one_run.try_acquire();
  ASSERT_TRUE(permit);
  auto busy = at(day + 9h);
  tick(busy);
  EXPECT_TRUE(busy.cleared);
  // One read of the settings for each of the two ticks, and no finish request.
  const std::vector<std::string> settings_only{"GET /v1/orgs/o/settings", "GET /v1/orgs/o/settings"};
  EXPECT_EQ(targets(), settings_only);
}

TEST_F(SchedulerTick, the_task_ticks_at_once_and_then_every_period) {
  // With automatic runs off each tick sends exactly one request, so three requests mean three
  // ticks.
  fake.route("GET", "/v1/orgs/o/settings", Reply::json(200, settings(std::nullopt)));
  const auto saved = timing();
  // Set before the task is spawned, because run reads the period once, when it starts.
  timing().tick = 100ms;
  const std::int64_t ms = paris_ms(day + 9h);
  runtime::spawn(rt.executor(), [this, ms]() -> awaitable<void> {
    co_await run(cloud, monitor, Clock{[ms] { return ms; }, paris()});
  }, "scheduler");
  EXPECT_TRUE(fake.wait_for_requests(3, 10s));
  // The task loops for good, so the runtime is stopped before the period is put back and the
  // fixture's members go.
  rt.stop();
  timing() = saved;
}

}  // namespace
}  // namespace quorvel::scheduler
