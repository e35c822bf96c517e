// The calls of monitor runs and their scrapes, each at its exact path with its exact body, and the
// conflicts the monitor acts on handed back apart.

#include "remote/runs.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "headless_app.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace quorvel::remote::collection {
namespace {

using testing::Reply;
using Value = core::json::Value;
using core::priority::Tier;
using core::priority::Tiers;
using core::scrapes::Source;

// The slash in the id must come out as %2F in a path; left bare, it would split the id into two
// segments and miss the routes below.
constexpr const char* run_answer = R"({"id":"r/1","trigger":"manual","status":"running","startedAt":5})";
// The space in the id shows up as %20 in the scrape paths. The source here is posts although a row
// below opens a scrape for comments: the answer only has to read as a scrape, it is not compared
// with what was sent.
constexpr const char* scrape_answer =
    R"({"id":"s 1","runId":"r/1","leadId":"l1","source":"posts","status":"running","startedAt":6})";

// Starts a signed-in app against the fake API for each test. A test sets its routes first, drives
// a call to its end with run, then looks at last for the request that went out.
class RunCalls : public ::testing::Test, protected testing::AppHarness {
 protected:
  // The space in the organisation makes each expected path start with /v1/orgs/o%201, and the
  // token is what the authorization header is checked against.
  void SetUp() override { start(R"({"token":"t","org":"o 1"})"); }

  // Runs the task to its end on the app's executor and hands back its Result, failure included.
  // Inside the tests this name hides the free function run of the namespace, which therefore has
  // to be called as collection::run.
  template <class T>
  core::Result<T> run(Task<T> task) {
    return testing::run_task(app().executor(), std::move(task));
  }
  // Dereferences the scope unchecked, so it needs a session: call it only while signed in.
  cloud::Scope scope() { return *cloud().scope(); }
  // Gives a copy of the latest request; at least one must have been made, since back() on an empty
  // list is undefined.
  testing::Recorded last() { return fake().requests().back(); }
};

TEST_F(RunCalls, send_their_method_path_and_body_in_order) {
  fake().route("POST", "/v1/orgs/o%201/runs", Reply::json(200, run_answer));
  fake().route("POST", "/v1/orgs/o%201/runs/r%2F1/lease", Reply::json(200, run_answer));
  fake().route("POST", "/v1/orgs/o%201/runs/r%2F1/finish", Reply::json(200, run_answer));
  // Answered with 201 where the others give 200, so opening a scrape has to accept a created
  // answer too.
  fake().route("POST", "/v1/orgs/o%201/runs/r%2F1/scrapes", Reply::json(201, scrape_answer));
  // No body comes back here, which the call must take as success.
  fake().route("POST", "/v1/orgs/o%201/scrapes/s%201/apify", Reply::no_content());
  fake().route("POST", "/v1/orgs/o%201/scrapes/s%201/results", Reply::json(200, scrape_answer));
  fake().route("POST", "/v1/orgs/o%201/scrapes/s%201/fail", Reply::json(200, scrape_answer));

  // The calls return tasks of different types; each is reduced to whether it succeeded, so that
  // one table can hold them all.
  struct Row {
    std::function<bool()> call;
    const char* target;
    const char* body;
  };
  // The null name and the empty activities must reach the server as null and [], not be dropped,
  // and the keys must keep this order.
  const Value results = {{"costUsd", 0.5}, {"lead", {{"name", nullptr}}}, {"lookedUp", true}, {"activities", Value::array()}};
  for (const auto& row : std::initializer_list<Row>{
           {[&] { return run(open_run(scope(), std::nullopt, 10, Tiers{1, 2, 3, 4})).ok(); }, "/v1/orgs/o%201/runs",
            R"({"slot":null,"planned":10,"plannedTiers":{"fresh":1,"active":2,"quiet":3,"dormant":4}})"},
           {[&] { return run(open_run(scope(), "2026-10-10T08:00", 0, Tiers{})).ok(); }, "/v1/orgs/o%201/runs",
            R"({"slot":"2026-10-10T08:00","planned":0,"plannedTiers":{"fresh":0,"active":0,"quiet":0,"dormant":0}})"},
           {[&] { return run(lease_run(scope(), "r/1")).ok(); }, "/v1/orgs/o%201/runs/r%2F1/lease", "{}"},
           {[&] { return run(finish_run(scope(), "r/1")).ok(); }, "/v1/orgs/o%201/runs/r%2F1/finish", "{}"},
           {[&] { return run(open_scrape(scope(), "r/1", "l1", Source::comments, Tier::dormant)).ok(); },
            "/v1/orgs/o%201/runs/r%2F1/scrapes", R"({"leadId":"l1","source":"comments","tier":"dormant"})"},
           {[&] { return run(record_apify_run(scope(), "s 1", "ap/7")).ok(); }, "/v1/orgs/o%201/scrapes/s%201/apify",
            R"({"apifyRunId":"ap/7"})"},
           {[&] { return run(send_results(scope(), "s 1", results)).ok(); }, "/v1/orgs/o%201/scrapes/s%201/results",
            R"({"costUsd":0.5,"lead":{"name":null},"lookedUp":true,"activities":[]})"},
           {[&] { return run(fail_scrape(scope(), "s 1", "the actor run failed")).ok(); },
            "/v1/orgs/o%201/scrapes/s%201/fail", R"({"error":"the actor run failed"})"},
       }) {
    // The call has to come first: the checks after it read the request it has just made.
    EXPECT_TRUE(row.call()) << row.target;
    EXPECT_EQ(last().method, "POST");
    EXPECT_EQ(last().target, row.target);
    // Bodies are compared as text, so a change in key order or number format fails here even if
    // the JSON means the same.
    EXPECT_EQ(last().body, row.body) << row.target;
    EXPECT_EQ(last().header("authorization"), "Bearer t");
  }
}

TEST_F(RunCalls, hand_a_conflict_back_apart_and_keep_the_session) {
  fake().route("POST", "/v1/orgs/o%201/runs", Reply::refusal(409, "A run is already in progress."));
  fake().route("POST", "/v1/orgs/o%201/runs/r/lease", Reply::refusal(409, "The run is over."));
  fake().route("POST", "/v1/orgs/o%201/runs/r/scrapes", Reply::refusal(409, "The run is not open."));
  auto opened = run(open_run(scope(), std::nullopt, 1, Tiers{1, 0, 0, 0}));
  auto leased = run(lease_run(scope(), "r"));
  auto scraped = run(open_scrape(scope(), "r", "l", Source::posts, Tier::fresh));
  // A conflict counts as a success of the task: the Result is ok and its variant holds a Conflict
  // in place of the record.
  ASSERT_TRUE(opened && leased && scraped);
  // std::get throws if the variant holds the run instead, so these lines check the alternative as
  // well as the server's message.
  EXPECT_EQ(std::get<Conflict>(*opened).message, "A run is already in progress.");
  EXPECT_EQ(std::get<Conflict>(*leased).message, "The run is over.");
  EXPECT_EQ(std::get<Conflict>(*scraped).message, "The run is not open.");
  EXPECT_TRUE(cloud().signed_in());
}

// A 400 is not handed back apart as a 409 is: it is the task's failure and carries the server's
// message. A 200 whose body lacks the record's fields fails as well.
TEST_F(RunCalls, fail_on_any_other_refusal_and_on_an_answer_that_is_not_their_record) {
  fake().route("POST", "/v1/orgs/o%201/runs/r/finish", Reply::refusal(400, "No."));
  fake().route("POST", "/v1/orgs/o%201/scrapes/s/results", Reply::json(200, R"({"id":"s"})"));
  auto finished = run(finish_run(scope(), "r"));
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().message, "No.");
  auto sent = run(send_results(scope(), "s", Value::object()));
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().message, "the server answered 200 OK in an unexpected shape");
}

TEST_F(RunCalls, read_a_run_as_none_when_the_server_does_not_know_it) {
  fake().route("GET", "/v1/orgs/o%201/runs/r%2F1", Reply::json(200, run_answer));
  fake().route("GET", "/v1/orgs/o%201/runs/gone", Reply::refusal(404, "No such run."));
  // The inner call is the namespace's function, the outer one the fixture's driver. The value of
  // the Result is itself an optional, hence the arrow to reach the id.
  EXPECT_EQ(run(collection::run(scope(), "r/1")).value()->id, "r/1");
  // The 404 gives an ok Result holding an empty optional, so value() succeeds and the check is on
  // what is inside it.
  EXPECT_FALSE(run(collection::run(scope(), "gone")).value());
  EXPECT_TRUE(cloud().signed_in());
}

TEST_F(RunCalls, list_with_from_first_then_a_limit_kept_within_one_to_a_hundred) {
  // This page has no next key while the one below has a null one; both must read as a page.
  fake().route("GET", "/v1/orgs/o%201/runs", Reply::json(200, R"({"runs":[]})"));
  fake().route("GET", "/v1/orgs/o%201/runs/r%2F1/scrapes", Reply::json(200, R"({"scrapes":[],"next":null})"));
  struct Row {
    std::optional<std::string> from;
    std::uint32_t limit;
    const char* query;
  };
  // Limits 0 and 250 are sent as 1 and 100, while 20 and 100 pass unchanged. Without from its key
  // is left out entirely, and "r 9" is encoded as r%209.
  for (const auto& row : {Row{std::nullopt, 20, "?limit=20"}, Row{"r 9", 0, "?from=r%209&limit=1"},
                          Row{std::nullopt, 250, "?limit=100"}, Row{"x", 100, "?from=x&limit=100"}}) {
    ASSERT_TRUE(run(runs(scope(), row.from, row.limit)));
    EXPECT_EQ(last().target, std::string("/v1/orgs/o%201/runs") + row.query);
    ASSERT_TRUE(run(run_checks(scope(), "r/1", row.from, row.limit)));
    EXPECT_EQ(last().target, std::string("/v1/orgs/o%201/runs/r%2F1/scrapes") + row.query);
  }
}

}  // namespace
}  // namespace quorvel::remote::collection
