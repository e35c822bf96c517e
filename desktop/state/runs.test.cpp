// The run queries against the fake API server: pages of runs, a run's details over every page of
// its scrapes, and how the two reads of the details settle.

#include "state/runs.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "transport/cloud.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace quorvel::state {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;

// 400 checks are planned, all in the active tier; the report test takes its count of leads not
// reached from this number.
constexpr const char* run_answer =
    R"({"id":"r 1","trigger":"manual","status":"partial","planned":400,)"
    R"("plannedTiers":{"fresh":0,"active":400,"quiet":0,"dormant":0},"startedAt":5,"finishedAt":9})";

// A page of scrapes of leads l<first>… , every one a succeeded posts check that added one.
std::string scrapes_page(int first, int count, const char* next) {
  // Made an array from the start, so a count of 0 writes `[]`; a default Json would write null.
  Json scrapes = Json::array();
  for (int i = first; i < first + count; ++i)
    scrapes.push_back({{"id", "s" + std::to_string(i)}, {"runId", "r 1"}, {"leadId", "l" + std::to_string(i)},
                       {"source", "posts"}, {"status", "succeeded"}, {"found", 2}, {"added", 1},
                       {"costUsd", 0.001}, {"tier", "active"}, {"startedAt", i}, {"finishedAt", i + 1}});
  // A null `next` is written as JSON null, which marks the last page. Both branches are wrapped in
  // Json because the conditional needs one type.
  return Json{{"scrapes", scrapes}, {"next", next ? Json(next) : Json(nullptr)}}.dump();
}

// Runs the real service against the fake API. googletest builds a new fixture for each test, so
// the session is set up again by SetUp each time.
class RunQueries : public ::testing::Test, protected testing::AppHarness {
 protected:
  // The session's org is `o`, which is why the routes below start with /v1/orgs/o.
  void SetUp() override { start(R"({"token":"t","org":"o"})"); }

  template <class T>
  core::Result<T> run(Task<T> task) {
    // Drives the task to its end on the app's own executor and hands back the Result, so a test
    // can look at either the value or the error.
    return testing::run_task(state()->executor, std::move(task));
  }
  Runs& runs() { return state()->service<state::Runs>(); }
  std::vector<std::string> targets() {
    std::vector<std::string> out;
    for (const auto& r : fake().requests()) out.push_back(r.target);
    return out;
  }
};

// The routes are given without a query, so the sizes and cursors are checked on the recorded
// targets. An absent cursor must leave `from` out altogether, and ids and cursors must be
// percent-encoded: "r 1" becomes r%201 and "r/9" becomes r%2F9.
TEST_F(RunQueries, ask_for_twenty_runs_and_a_hundred_checks_from_the_page_given) {
  fake().route("GET", "/v1/orgs/o/runs", Reply::json(200, R"({"runs":[],"next":null})"));
  fake().route("GET", "/v1/orgs/o/runs/r%201/scrapes", Reply::json(200, scrapes_page(0, 0, nullptr)));
  ASSERT_TRUE(run(runs().runs(std::nullopt)));
  ASSERT_TRUE(run(runs().runs("r/9")));
  ASSERT_TRUE(run(runs().run_checks("r 1", std::nullopt)));
  ASSERT_TRUE(run(runs().run_checks("r 1", "s 5")));
  EXPECT_EQ(targets(), (std::vector<std::string>{"/v1/orgs/o/runs?limit=20", "/v1/orgs/o/runs?from=r%2F9&limit=20",
                                                 "/v1/orgs/o/runs/r%201/scrapes?limit=100",
                                                 "/v1/orgs/o/runs/r%201/scrapes?from=s%205&limit=100"}));
}

// Three pages of 100, 100 and 50 scrapes make 250 checks. With 400 planned, 150 are not reached;
// at 2 found each, 500 are found.
TEST_F(RunQueries, report_a_run_over_every_page_of_its_scrapes) {
  fake().route("GET", "/v1/orgs/o/runs/r%201", Reply::json(200, run_answer));
  fake().route("GET", "/v1/orgs/o/runs/r%201/scrapes",
               {Reply::json(200, scrapes_page(0, 100, "s100")), Reply::json(200, scrapes_page(100, 100, "s200")),
                Reply::json(200, scrapes_page(200, 50, nullptr))});
  auto details = run(runs().run_details("r 1"));
  ASSERT_TRUE(details) << details.error().message;
  ASSERT_TRUE(*details);
  const auto& [found_run, report, checks] = **details;
  EXPECT_EQ(found_run.id, "r 1");
  EXPECT_EQ(checks, 250u);
  EXPECT_EQ(report.checked, 250u);
  EXPECT_EQ(report.not_reached, 150u);
  EXPECT_EQ(report.found, 500);
  EXPECT_EQ(report.news.size(), 250u);
  EXPECT_EQ(report.news.front().lead_id, "l0");
  // Index 1 is the active tier, the one each scrape of scrapes_page carries.
  EXPECT_EQ(report.tiers.at(1).checked, 250u);
  // 250 times 0.001 is 0.25; the tolerance is there because 0.001 has no exact binary form and the
  // sum may drift.
  EXPECT_NEAR(report.cost_usd, 0.25, 1e-9);
  // The first page goes without a cursor and the next two with the one handed out before, each
  // asked for exactly once.
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o/runs/r%201/scrapes?limit=100"), 1u);
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o/runs/r%201/scrapes?from=s100&limit=100"), 1u);
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o/runs/r%201/scrapes?from=s200&limit=100"), 1u);
}

// The second page names s100 as its next, the very cursor it was fetched with. The walk must stop
// there with an error, not give a report over part of the scrapes.
TEST_F(RunQueries, a_cursor_given_again_fails_the_details_as_an_answer_of_an_unexpected_shape) {
  fake().route("GET", "/v1/orgs/o/runs/r%201", Reply::json(200, run_answer));
  // Followed for ever before; the third page would have ended the walk.
  fake().route("GET", "/v1/orgs/o/runs/r%201/scrapes",
               {Reply::json(200, scrapes_page(0, 100, "s100")), Reply::json(200, scrapes_page(100, 100, "s100")),
                Reply::json(200, scrapes_page(200, 50, nullptr))});
  auto details = run(runs().run_details("r 1"));
  ASSERT_FALSE(details);
  EXPECT_EQ(details.error().message, "the server answered 200 OK in an unexpected shape");
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o/runs/r%201/scrapes?from=s100&limit=100"), 1u);
  // An answer of a bad shape is not a refusal of the session, so the user stays signed in.
  EXPECT_TRUE(cloud().signed_in());
}

// Both reads can fail together, and the result must not depend on which settles first. The run's
// outcome is looked at first: its 404 gives null even though the scrapes fail too, its 400 hides
// theirs, and only a run that was read lets the scrapes' failure through.
TEST_F(RunQueries, settle_the_two_reads_of_the_details_run_first) {
  struct Row {
    const char* name;
    Reply the_run;
    Reply scrapes;
    std::optional<std::string> failure;  // none: the details answer null
  };
  const Row rows[] = {
      {"an unknown run is null whatever its scrapes", Reply::refusal(404, "No such run."),
       Reply::refusal(400, "Bad cursor."), std::nullopt},
      {"the run's failure comes first", Reply::refusal(400, "Not your run."), Reply::refusal(400, "Bad cursor."),
       "Not your run."},
      {"then the scrapes' failure", Reply::json(200, run_answer), Reply::refusal(400, "Bad cursor."), "Bad cursor."},
      {"a page without its scrapes", Reply::json(200, run_answer), Reply::json(200, R"({"next":null})"),
       "the server answered 200 OK in an unexpected shape"},
  };
  for (const auto& row : rows) {
    // Routed anew for each row, since the app and the fake API are shared by the whole loop.
    fake().route("GET", "/v1/orgs/o/runs/r%201", row.the_run);
    fake().route("GET", "/v1/orgs/o/runs/r%201/scrapes", row.scrapes);
    auto details = run(runs().run_details("r 1"));
    if (row.failure) {
      ASSERT_FALSE(details) << row.name;
      EXPECT_EQ(details.error().message, *row.failure) << row.name;
    } else {
      // googletest evaluates the streamed part only when the assertion fails, so `error()` is not
      // touched on a success.
      ASSERT_TRUE(details) << row.name << ": " << details.error().message;
      // Two layers: the Result holds a value, and that value is an empty optional.
      EXPECT_FALSE(*details) << row.name;
    }
  }
  EXPECT_TRUE(cloud().signed_in());
}

// Covers the three ways in: `runs` through run_page, the details, and the checks with a caller's
// size. The empty request list shows that the session is looked at before the server is called.
TEST_F(RunQueries, answer_the_sessions_sentence_without_a_request_when_signed_out) {
  ASSERT_TRUE(cloud().forget_session().ok());
  EXPECT_EQ(run(runs().runs(std::nullopt)).error().message, "You're signed out. Sign in again.");
  EXPECT_EQ(run(runs().run_details("r")).error().message, "You're signed out. Sign in again.");
  EXPECT_EQ(run(runs().checks("r", std::nullopt, 5)).error().message, "You're signed out. Sign in again.");
  EXPECT_TRUE(fake().requests().empty());
}

}  // namespace
}  // namespace quorvel::state
