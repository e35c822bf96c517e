/*
 * Runs the diff worker against a fake API server and a scripted engine program, and judges it by
 * the requests, events, announcements, notes and folders it leaves behind. A test first sets the
 * server's replies and the engine's runs, then starts the worker, and waits for a further ask for
 * a lease as the sign that the work before it is over. Replies given as a list are used up in
 * order and the last one goes on answering. The limits and waits are global, so the fixture
 * shortens them for each test and puts them back. The last test needs sessions of its own and
 * drives single passes by hand.
 */
#include "workers/differ.hpp"

#include <gtest/gtest.h>

#include "agent/question.hpp"
#include "app_state.hpp"
#include "commands/call.hpp"
#include "transport/cloud.hpp"
#include "headless_app.hpp"
#include "state/shared.hpp"
#include "support/app_harness.hpp"
#include "support/diff_builds.hpp"
#include "support/fake_api.hpp"
#include "support/async.hpp"
#include "support/fake_claude.hpp"
#include "support/wait.hpp"

namespace quorvel::differ {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using testing::Reply;

// The organisation here has to match the one in the session that SetUp starts with, or no route
// would be hit.
std::string at(const std::string& rest) { return "/v1/orgs/o1" + rest; }

// A diff as the server sends it while it is being built. Its one layer, l1, is the layer
// answer_line puts the file in, so that a scripted answer fits the diff.
Json diff_json(const std::string& id) {
  return {{"id", id},          {"repositoryId", "r1"},     {"number", 7},        {"headSha", "h"},    {"baseSha", "b"},
          {"status", "building"}, {"startedBy", "m1"},      {"leasedOn", "here"}, {"heardAt", 1},      {"leaseUntil", 2},
          {"attempts", 1},      {"layers", Json::array({{{"id", "l1"}, {"name", "Core"}, {"description", "c"}}})},
          {"groups", nullptr},  {"files", 1},              {"truncated", false}, {"error", nullptr}, {"supersededBy", nullptr},
          {"createdAt", 1},     {"updatedAt", 2}};
}
// The lease is derived from the id ("lease-d2" for d2), so a test can tell from a request's body
// which lease the worker sent.
Reply leased(const std::string& id) {
  return Reply::json(200, Json{{"lease", "lease-" + id}, {"until", 99}, {"diff", diff_json(id)}}.dump());
}
// The engine's answer by file: the path, its layer, its place in the order and the reason. The
// worker hands it in regrouped by layer.
std::string answer_line(const std::string& path) {
  return testing::answer_line({{"files", {{path, {{"layer", "l1"}, {"order", 1}, {"why", "Leases it."}}}}}});
}

// FakeClaudeFirst stands before AppHarness because bases are built in that order and destroyed in
// reverse: the scripted engine is there before the application starts and outlives it.
class DifferWorker : public ::testing::Test, protected testing::FakeClaudeFirst, protected testing::AppHarness {
 protected:
  void SetUp() override {
    start(R"({"token":"t","org":"o1"})");
    saved_limits_ = agent::question::limits();
    agent::question::limits() = agent::RunLimits{20s, 20s, 30s};
    saved_waits_ = waits();
    // The idle wait is a minute, longer than the 20 seconds reaches allows, so a pass that follows
    // an idle one in time was brought on by a wake. A test that wants the timer to do it shortens
    // the idle wait itself.
    waits() = Waits{60s, 100ms, 50ms};
    testing::serve_build_reads(fake(), "o1");
    // With nothing to lease the worker goes idle after one ask; tests that need work replace this
    // route before they start or wake the worker.
    fake().route("POST", at("/diffs/lease"), Reply::no_content());
    for (const char* id : {"d1", "d2", "d3"}) {
      serve_files(id);
      fake().route("POST", at("/diffs/" + std::string(id) + "/answer"), Reply::json(200, diff_json(id).dump()));
      fake().route("POST", at("/diffs/" + std::string(id) + "/fail"), Reply::json(200, diff_json(id).dump()));
      fake().route("POST", at("/diffs/" + std::string(id) + "/lease"), Reply::json(200, R"({"until":100})"));
    }
  }
  // Both calls give references to values every test in the process shares, so the shortened ones
  // would carry over into later tests.
  void TearDown() override {
    agent::question::limits() = saved_limits_;
    waits() = saved_waits_;
  }

  // With a hold name the answer stays back until the test releases that name, which stops a build
  // at its first reading of the files.
  void serve_files(const std::string& id, std::string hold = "") {
    auto reply = Reply::json(200, R"({"files":[{"path":"api/lease.rs","status":"added","additions":3,"deletions":0,)"
                                  R"("patch":"@@ -0,0 +1,3 @@"}],"truncated":false})");
    reply.hold = std::move(hold);
    fake().route("GET", at("/diffs/" + id + "/files"), reply);
  }

  // Called after the routes and engine runs are set, since the worker asks for a lease at once.
  // The slot goes to both the application state and the worker, so that the diff_progress command
  // can show what the worker is building.
  void start_worker() {
    slot_ = std::make_shared<Slot>();
    state()->diff_slot = slot_;
    worker_ = std::make_shared<Differ>(app().executor(), folder() / "diffs", state()->cloud, state()->announce, app(), slot_);
    // Set before the start, so no note can come too early to be caught. Notes arrive on the
    // worker's thread while the test reads them, hence the lock.
    worker_->notes = [this](std::string_view line) {
      std::lock_guard guard(lock_);
      notes_.emplace_back(line);
    };
    differ::start(app().executor(), worker_);
  }

  std::size_t count(const std::string& what) { return fake().count("POST", at(what)); }
  // Counts only grow until a test forgets the requests, so "at least n" can't be missed between
  // two polls. Exact counts are checked afterwards.
  bool reaches(const std::string& what, std::size_t n) {
    return testing::eventually([&] { return count(what) >= n; }, 20s, 5ms);
  }
  // Reads are left out, so a test can compare the exact order of leases, keeps and hand-ins.
  std::vector<std::string> posts() {
    std::vector<std::string> out;
    for (const auto& r : fake().requests())
      if (r.method == "POST") out.push_back(r.target.substr(std::string("/v1/orgs/o1").size()));
    return out;
  }
  // The body of the first request to that target, or null when there was none, so that a missing
  // request shows up as a failed comparison.
  Json body_of(const std::string& target) {
    for (const auto& r : fake().requests())
      if (r.target == at(target)) return Json::parse(r.body);
    return nullptr;
  }
  // Returns a copy, since the worker may add a note as soon as the lock is let go.
  std::vector<std::string> notes() {
    std::lock_guard guard(lock_);
    return notes_;
  }
  std::vector<std::string> progress_events() {
    std::vector<std::string> out;
    for (const auto& e : app().events())
      if (e.name == "diff-progress") out.push_back(e.payload);
    return out;
  }
  // Matches the whole topic list, so an announcement that carries other topics as well isn't
  // counted.
  std::size_t diffs_announced() {
    std::size_t n = 0;
    for (const auto& topics : announced()) n += topics == R"(["diffs"])";
    return n;
  }

  agent::RunLimits saved_limits_;
  Waits saved_waits_;
  std::shared_ptr<Slot> slot_;
  std::shared_ptr<Differ> worker_;
  // Guards notes_, which the worker's callback and the test both touch.
  std::mutex lock_;
  std::vector<std::string> notes_;
};

TEST_F(DifferWorker, builds_every_waiting_diff_in_turn_then_waits_for_a_wake) {
  // No keep of a lease falls inside a build, however slowly the machine runs it.
  waits().keep = 60s;
  fake().route("POST", at("/diffs/lease"), {leased("d1"), leased("d2"), leased("d3"), Reply::no_content()});
  // One scripted run for each of the three builds.
  for (int i = 0; i < 3; ++i) claude.run().line(answer_line("api/lease.rs"));
  start_worker();
  // The fourth ask comes only after the third diff is handed in, so the list of posts below is
  // complete by then.
  ASSERT_TRUE(reaches("/diffs/lease", 4));
  EXPECT_EQ(posts(), (std::vector<std::string>{"/diffs/lease", "/diffs/d1/answer", "/diffs/lease", "/diffs/d2/answer",
                                               "/diffs/lease", "/diffs/d3/answer", "/diffs/lease"}));
  EXPECT_EQ(body_of("/diffs/lease"), Json({{"device", cloud().device()}}));
  // The file's order has done its work and is gone from the body: what is sent is the layer, its
  // files in order and the reason for each.
  EXPECT_EQ(body_of("/diffs/d2/answer"),
            Json::parse(R"({"lease":"lease-d2","groups":[{"layer":"l1","files":[{"path":"api/lease.rs","why":"Leases it."}]}]})"));
  // Polled, because the last announcement may still be on its way when the fourth ask is seen.
  ASSERT_TRUE(testing::eventually([&] { return diffs_announced() == 3; }, 10s, 5ms));
  auto events = progress_events();
  // Two events for each of three diffs: index 2 is the step of d2 and index 5 the clearing after
  // d3.
  ASSERT_EQ(events.size(), 6u) << "each diff's step, then its clearing";
  EXPECT_EQ(events[2], R"({"diff":"d2","step":"Ordering the files","read":0,"patches":1})");
  EXPECT_EQ(events[5], "null");
  EXPECT_EQ(call("diff_progress").value, nullptr);
  EXPECT_FALSE(std::filesystem::exists(folder() / "diffs" / "d1")) << "each working folder is removed";
  EXPECT_TRUE(notes().empty());

  // Idle: the next pass waits for the wake (the idle wait is a minute here).
  EXPECT_EQ(count("/diffs/lease"), 4u);
  wake(*worker_);
  // A fifth ask within 20 seconds can't come from the one-minute idle wait, so the wake caused it.
  ASSERT_TRUE(reaches("/diffs/lease", 5));
}

// Nobody wakes the worker here, so the second ask has to come from the timer.
TEST_F(DifferWorker, an_idle_pass_asks_once_and_asks_again_after_the_idle_wait) {
  waits().idle = 150ms;
  start_worker();
  ASSERT_TRUE(reaches("/diffs/lease", 2));
  EXPECT_EQ(posts(), (std::vector<std::string>{"/diffs/lease", "/diffs/lease"}));
}

// The held file list keeps the build open while keeps go out. The wake comes in the middle of it
// and must be remembered: the first ask gets d1, the second gets nothing, and the third follows at
// once instead of a minute later.
TEST_F(DifferWorker, keeps_the_lease_while_building_and_a_wake_meanwhile_ends_the_next_wait) {
  fake().route("POST", at("/diffs/lease"), {leased("d1"), Reply::no_content()});
  // An unavailable keep leaves the build running; the next keep follows.
  fake().route("POST", at("/diffs/d1/lease"), {Reply::refusal(503, "down"), Reply::json(200, R"({"until":100})")});
  serve_files("d1", "files");
  claude.run().line(answer_line("api/lease.rs"));
  start_worker();
  // The first keep is answered 503, so a third one shows that the failure stopped neither the
  // build nor the keeping.
  ASSERT_TRUE(reaches("/diffs/d1/lease", 3));
  // Sent before the release, so that it surely falls inside the build.
  wake(*worker_);
  fake().release("files");
  ASSERT_TRUE(reaches("/diffs/lease", 3)) << "the woken pass starts at once";
  EXPECT_EQ(count("/diffs/d1/answer"), 1u);
  EXPECT_EQ(body_of("/diffs/d1/lease"), Json({{"lease", "lease-d1"}}));
}

TEST_F(DifferWorker, a_lost_lease_drops_the_build_and_stops_its_program) {
  fake().route("POST", at("/diffs/lease"), {leased("d1"), Reply::no_content()});
  // The keep that loses the lease is answered once the program runs: the keep and the build race.
  auto lost = Reply::refusal(409, "Another desktop holds it.");
  lost.hold = "lost";
  fake().route("POST", at("/diffs/d1/lease"), lost);
  // The program never answers, so only the lost lease can end this build.
  claude.run().hang();
  start_worker();
  // Without this wait the lease could be lost before the program starts, and there would be no
  // process whose end could be checked.
  ASSERT_TRUE(testing::eventually([&] { return claude.runs().size() == 1; }, 20s));
  fake().release("lost");
  ASSERT_TRUE(reaches("/diffs/lease", 2));
  // The diff belongs to another desktop now, so neither a result nor a failure may be sent for it.
  EXPECT_EQ(count("/diffs/d1/answer") + count("/diffs/d1/fail"), 0u);
  EXPECT_EQ(notes(), (std::vector<std::string>{"the diff d1 stopped: Another desktop holds it."}));
  auto runs = claude.runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(testing::eventually([&] { return testing::process_gone(runs[0].pid); }, 10s)) << "killed and reaped";
  EXPECT_FALSE(std::filesystem::exists(folder() / "diffs" / "d1"));
  EXPECT_EQ(progress_events().back(), "null");
}

// One worker goes through all the cases, one wake and one build each. A 503 is tried up to three
// times and then dropped without a word, a 422 is reported through the fail call, and a 409 means
// the lease is lost and only leaves a note.
TEST_F(DifferWorker, each_way_a_built_order_is_handed_in) {
  struct Case {
    const char* name;
    std::vector<Reply> answers;
    std::size_t answer_calls;
    // The error the fail call must carry, or none when that call must not be made.
    std::optional<std::string> failed_with;
    std::vector<std::string> notes;
  };
  const std::vector<Case> cases{
      {"accepted", {Reply::json(200, diff_json("d1").dump())}, 1, std::nullopt, {}},
      {"unavailable, then accepted", {Reply::refusal(503, "down"), Reply::json(200, diff_json("d1").dump())}, 2,
       std::nullopt, {}},
      {"unavailable three times", {Reply::refusal(503, "down")}, 3, std::nullopt, {}},
      {"refused", {Reply::refusal(422, "A group names no layer.")}, 1,
       "The API refused its order: A group names no layer.", {}},
      {"taken elsewhere", {Reply::refusal(409, "The lease is gone.")}, 1, std::nullopt,
       {"the diff d1 stopped: The lease is gone."}},
  };
  // Started with nothing to lease, so the worker is idle when the first case sets its routes.
  start_worker();
  ASSERT_TRUE(reaches("/diffs/lease", 1));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Counts start from zero in each case: the first ask then gets d1, and the second shows that
    // the hand-in is over.
    fake().forget_requests();
    {
      std::lock_guard guard(lock_);
      notes_.clear();
    }
    fake().route("POST", at("/diffs/d1/answer"), c.answers);
    fake().route("POST", at("/diffs/lease"), {leased("d1"), Reply::no_content()});
    claude.run().line(answer_line("api/lease.rs"));
    // Comes last, once the routes and the engine's run are in place, because the woken pass uses
    // them at once.
    wake(*worker_);
    ASSERT_TRUE(reaches("/diffs/lease", 2));
    EXPECT_EQ(count("/diffs/d1/answer"), c.answer_calls);
    EXPECT_EQ(count("/diffs/d1/fail"), c.failed_with ? 1u : 0u);
    if (c.failed_with) {
      EXPECT_EQ(body_of("/diffs/d1/fail"), Json({{"lease", "lease-d1"}, {"error", *c.failed_with}}));
    }
    EXPECT_EQ(notes(), c.notes);
  }
}

TEST_F(DifferWorker, a_failed_build_is_handed_in_and_a_vanished_diff_only_noted) {
  fake().route("POST", at("/diffs/lease"), {leased("d1"), leased("d2"), Reply::no_content()});
  fake().route("POST", at("/diffs/d1/fail"), Reply::refusal(409, "Not yours any more."));
  fake().route("GET", at("/diffs/d2/files"), Reply::refusal(404, "No such diff."));
  // A single run is enough: d2 fails on reading its files, before the engine is needed.
  claude.run().line(R"({"type":"result","is_error":true,"result":"Out of credit."})");
  start_worker();
  ASSERT_TRUE(reaches("/diffs/lease", 3));
  EXPECT_EQ(body_of("/diffs/d1/fail"), Json({{"lease", "lease-d1"}, {"error", "The AI engine failed: Out of credit."}}));
  EXPECT_EQ(count("/diffs/d2/fail") + count("/diffs/d2/answer"), 0u);
  EXPECT_EQ(notes(), (std::vector<std::string>{"the diff d2 stopped: the diff is gone"}))
      << "a conflict on the fail call is ignored";
}

// Joined to the diffs folder, "../x" would lead to a sibling of it, so the id has to be turned
// down before a folder is made or the engine started. The failure is still handed in, with the id
// percent-encoded so that it stays one segment of the address.
TEST_F(DifferWorker, an_id_that_cannot_name_a_folder_fails_and_touches_nothing_outside_the_diffs_folder) {
  auto bad = diff_json("../x");
  fake().route("POST", at("/diffs/lease"),
               {Reply::json(200, Json{{"lease", "l"}, {"until", 1}, {"diff", bad}}.dump()), Reply::no_content()});
  fake().route("POST", at("/diffs/%2E%2E%2Fx/fail"), Reply::json(200, bad.dump()));
  start_worker();
  ASSERT_TRUE(reaches("/diffs/lease", 2));
  EXPECT_EQ(body_of("/diffs/%2E%2E%2Fx/fail"), Json({{"lease", "l"}, {"error", "the diff's id can't name a folder"}}));
  EXPECT_FALSE(std::filesystem::exists(folder() / "x"));
  EXPECT_FALSE(std::filesystem::exists(folder() / "diffs")) << "no folder made";
  EXPECT_EQ(notes(), (std::vector<std::string>{R"(the diff's id "../x" can't name a folder)"}));
  EXPECT_TRUE(claude.runs().empty());
}

// Separators, control characters and the special names "." and ".." are turned down, while "..."
// is an ordinary name. The case with a NUL gives its length because the literal would otherwise
// end at the "a".
TEST(DifferFolders, only_one_plain_path_component_names_a_folder) {
  const std::vector<std::pair<std::string, bool>> cases{
      {"d1", true},     {"0a1f-x_y.z", true}, {"", false},    {".", false},       {"..", false},
      {"a/b", false},   {"../x", false},      {"a\nb", false}, {std::string("a\0b", 3), false}, {"a\x7f", false},
      {"...", true}};
  for (const auto& [id, ok] : cases) EXPECT_EQ(names_a_folder(id), ok) << Json(id).dump(-1, ' ', false, Json::error_handler_t::replace);
}

TEST_F(DifferWorker, the_progress_is_replaced_before_its_event_goes_out) {
  fake().route("POST", at("/diffs/lease"), {leased("d1"), Reply::no_content()});
  claude.run().hang();
  fake().route("POST", at("/diffs/d1/lease"), Reply::refusal(409, "gone"));
  // The first keep loses the lease and with it the build, so it is put off long enough for the
  // test to read the progress while the program hangs.
  waits().keep = 2s;
  start_worker();
  ASSERT_TRUE(app().wait_for_event("diff-progress", 20s));
  // Asked right after the event: had the event gone out first, this could still find the old
  // progress.
  auto now = call("diff_progress");
  EXPECT_EQ(now.value, Json::parse(R"({"diff":"d1","step":"Ordering the files","read":0,"patches":1})"));
  ASSERT_TRUE(reaches("/diffs/lease", 2));
  EXPECT_EQ(call("diff_progress").value, nullptr);
}

TEST(DifferWorkerSignedOut, leases_nothing_while_signed_out_or_moving) {
  // No session at all, then a session whose moving flag is set: either one must hold the worker
  // back.
  for (bool signed_in : {false, true}) {
    SCOPED_TRACE(signed_in ? "moving" : "signed out");
    testing::AppHarness harness;
    harness.start(signed_in ? std::optional<std::string>(R"({"token":"t","org":"o1"})") : std::nullopt);
    if (signed_in) harness.cloud().moving_flag()->store(true);
    harness.fake().route("POST", at("/diffs/lease"), Reply::no_content());
    auto worker = std::make_shared<Differ>(harness.app().executor(), harness.folder() / "diffs", harness.state()->cloud,
                                           harness.state()->announce, harness.app(), std::make_shared<Slot>());
    // Two passes, the second after a wake; neither asks anything.
    auto pass = [&] {
      // The worker is passed as a parameter because the coroutine's frame keeps its parameters,
      // while a capture would live only as long as the lambda object.
      auto passed = [](std::shared_ptr<Differ> w) -> awaitable<bool> {
        co_await work_pass(std::move(w));
        co_return true;
      };
      EXPECT_TRUE(testing::run_task(harness.app().executor(), passed(worker)));
    };
    pass();
    pass();
    EXPECT_TRUE(harness.fake().requests().empty());
  }
}

}  // namespace
}  // namespace quorvel::differ
