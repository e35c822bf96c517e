/*
 * Drives the Apify client from start to items against a scripted fake of the service. A test first
 * scripts how the actor starts, polls and delivers, then calls the client's coroutines and checks
 * the result or the error sentence, often together with the requests the fake recorded. The
 * fixture holds the runtime and one fake, and tests that go through a table of cases make a new
 * fake for each, so that neither script nor request count carries over. The last test does without
 * the fixture's blocking helpers, because it needs two runs in flight at once.
 */
#include "apify/client.hpp"

#include <gtest/gtest.h>

#include "runtime/runtime.hpp"
#include "support/async.hpp"
#include "support/fake_apify.hpp"

namespace quorvel::apify {
namespace {

using testing::FakeApify;
using testing::Reply;
using Kind = ApifyError::Kind;

// The path as the server sees it: the "/v2" of the base, then what runs_path() makes of the actor,
// its slash turned into a tilde.
constexpr const char* posts_runs = "/v2/acts/harvestapi~linkedin-profile-posts/runs";

class ApifyClient : public ::testing::Test {
 protected:
  // Clients are built on this runtime's executor and live as locals of the tests, so they are gone
  // before it is.
  runtime::Runtime runtime{2};
  FakeApify fake;

  // Apify can be neither copied nor moved. Returning an unnamed object builds it directly in the
  // caller's variable; a named local here would not compile.
  Apify client(std::chrono::seconds timeout = limits::monitor_run) {
    return Apify(runtime.executor(), fake.base(), "apify_api_secret", timeout);
  }
  template <class T>
  T run(awaitable<T> task) {
    return testing::run_task(runtime.executor(), std::move(task));
  }
  Outcome<Finished> run_posts(const Apify& apify, std::optional<double> cap = std::nullopt, std::uint32_t items = 20) {
    Value input{{"targetUrls", {"https://www.linkedin.com/in/someone"}}, {"maxPosts", 20}};
    return run(run_actor(apify, std::string(actors::posts), input, items, cap));
  }
};

// The first poll says RUNNING and the second SUCCEEDED, so one start, two polls and one read of
// the items make four requests.
TEST_F(ApifyClient, runs_an_actor_through_its_start_poll_and_items) {
  fake.actor(std::string(actors::posts), {.polls = {"RUNNING", "SUCCEEDED"},
                                          .usage_usd = 0.0125,
                                          .items = nlohmann::json::array({{{"id", "1"}}, {{"id", "2"}}})});
  auto apify = client();
  auto finished = run_posts(apify, 0.25);
  ASSERT_TRUE(finished) << finished.error().sentence();
  EXPECT_EQ(finished->run.id, "run-1");
  EXPECT_EQ(finished->run.status, "SUCCEEDED");
  EXPECT_EQ(finished->run.usage_total_usd, 0.0125);
  ASSERT_EQ(finished->items.size(), 2u);
  EXPECT_EQ(finished->items[1], (Value{{"id", "2"}}));

  auto sent = fake.requests();
  // The loop below counts over sent but also indexes expected, so a fifth request has to stop the
  // test here, before it reads past that array.
  ASSERT_EQ(sent.size(), 4u);
  struct Expected {
    const char* method;
    const char* path;
    const char* query;
  };
  // The timeout of 300 is limits::monitor_run in seconds, sent to Apify with the start; each poll
  // asks to be held for 60 seconds.
  const Expected expected[] = {
      {"POST", posts_runs, "timeout=300&maxItems=20&maxTotalChargeUsd=0.25"},
      {"GET", "/v2/actor-runs/run-1", "waitForFinish=60"},
      {"GET", "/v2/actor-runs/run-1", "waitForFinish=60"},
      {"GET", "/v2/datasets/dataset-1/items", "clean=true&format=json"},
  };
  for (std::size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sent[i].method, expected[i].method);
    EXPECT_EQ(sent[i].path, expected[i].path);
    EXPECT_EQ(sent[i].query, expected[i].query);
    EXPECT_EQ(sent[i].authorization, "Bearer apify_api_secret");
  }
  // Compared as parsed values of the sorting json type, so the order of the members in the body
  // does not matter.
  EXPECT_EQ(nlohmann::json::parse(sent[0].body),
            (nlohmann::json{{"targetUrls", {"https://www.linkedin.com/in/someone"}}, {"maxPosts", 20}}));
  EXPECT_EQ(fake.server().requests()[0].header("content-type"), "application/json");
}

// Without a cap the parameter is left out altogether, not sent as zero. A whole number keeps its
// decimal, 1.0 and not 1, and 0.03005 goes out with no digits of binary rounding.
TEST_F(ApifyClient, a_start_without_a_cap_sends_no_cap_and_a_cap_in_its_shortest_form) {
  fake.actor(std::string(actors::posts), {.start_status = "SUCCEEDED"});
  auto apify = client(limits::research);
  ASSERT_TRUE(run(start_run(apify, std::string(actors::posts), Value::object(), 5, std::nullopt)));
  ASSERT_TRUE(run(start_run(apify, std::string(actors::posts), Value::object(), 5, 1.0)));
  ASSERT_TRUE(run(start_run(apify, std::string(actors::posts), Value::object(), 5, 0.03005)));
  auto sent = fake.requests();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].query, "timeout=180&maxItems=5");
  EXPECT_EQ(sent[1].query, "timeout=180&maxItems=5&maxTotalChargeUsd=1.0");
  EXPECT_EQ(sent[2].query, "timeout=180&maxItems=5&maxTotalChargeUsd=0.03005");
  EXPECT_EQ(runs_path("harvestapi/linkedin-company"), "/acts/harvestapi~linkedin-company/runs");
}

// The start's own answer already carries a final status, so the wait ends before its first poll,
// yet the items are still read.
TEST_F(ApifyClient, a_run_already_finished_at_its_start_is_not_polled) {
  fake.actor(std::string(actors::posts), {.start_status = "SUCCEEDED"});
  auto apify = client();
  ASSERT_TRUE(run_posts(apify));
  EXPECT_EQ(fake.count("GET", "/v2/actor-runs/"), 0u);
  EXPECT_EQ(fake.count("GET", "/v2/datasets/dataset-1/items"), 1u);
}

// The limit is a count of polls, not a clock: 300 / 60 + 1 = 6, 180 / 60 + 1 = 4, and 59 / 60
// rounds down to 0, which still leaves 1. The single scripted RUNNING answers every one of them.
TEST_F(ApifyClient, polls_as_many_times_as_the_timeout_allows_then_gives_up) {
  struct Case {
    std::chrono::seconds timeout;
    std::size_t polls;
  };
  for (auto [timeout, polls] : {Case{limits::monitor_run, 6}, Case{limits::research, 4}, Case{std::chrono::seconds(59), 1}}) {
    SCOPED_TRACE(timeout.count());
    FakeApify fresh;
    fresh.actor(std::string(actors::posts), {.polls = {"RUNNING"}});
    Apify apify(runtime.executor(), fresh.base(), "t", timeout);
    auto started = run(start_run(apify, std::string(actors::posts), Value::object(), 1, std::nullopt));
    ASSERT_TRUE(started);
    auto waited = run(wait_for_run(apify, *started));
    ASSERT_FALSE(waited);
    EXPECT_EQ(waited.error().sentence(), "the actor run did not finish in time");
    EXPECT_EQ(fresh.count("GET", "/v2/actor-runs/run-1"), polls);
  }
}

// The two layers differ: wait_for_run() hands back a FAILED run as a success, since it only waits,
// while run_actor() turns the same end into an error.
TEST_F(ApifyClient, a_run_that_ended_otherwise_is_waited_for_but_its_items_are_not_read) {
  fake.actor(std::string(actors::posts), {.polls = {"READY", "FAILED"}});
  auto apify = client();
  auto started = run(start_run(apify, std::string(actors::posts), Value::object(), 1, std::nullopt));
  ASSERT_TRUE(started);
  auto waited = run(wait_for_run(apify, *started));
  ASSERT_TRUE(waited);
  EXPECT_EQ(waited->status, "FAILED");

  // Drops the requests of the first half, so the count at the end covers run_actor() alone.
  fake.server().forget_requests();
  auto finished = run_posts(apify);
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().sentence(), "the actor run ended as FAILED");
  EXPECT_EQ(fake.count("GET", "/v2/datasets/"), 0u);
}

// Ids come from the service's answers and may hold any character. The slashes are encoded so that
// they cannot split the segment, and the dots too, so that ".." cannot be taken as a step up the
// path.
TEST_F(ApifyClient, run_and_dataset_ids_go_into_the_path_as_one_encoded_segment) {
  fake.actor(std::string(actors::posts), {.polls = {"SUCCEEDED"}, .run_id = "a/../b c", .dataset_id = "d/1"});
  auto apify = client();
  auto started = run(start_run(apify, std::string(actors::posts), Value::object(), 1, std::nullopt));
  ASSERT_TRUE(started);
  auto waited = run(wait_for_run(apify, *started));
  ASSERT_TRUE(waited);
  ASSERT_TRUE(run(dataset_items(apify, waited->default_dataset_id)));
  auto sent = fake.requests();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1].path, "/v2/actor-runs/a%2F%2E%2E%2Fb%20c");
  EXPECT_EQ(sent[2].path, "/v2/datasets/d%2F1/items");
}

TEST_F(ApifyClient, failures_read_as_their_sentences) {
  const std::string long_body(1000, 'x');
  struct Case {
    const char* name;
    FakeApify::Actor actor;
    const char* sentence;
  };
  // Only the first 200 characters of a body reach the sentence. These strings must outlive the
  // cases, which keep bare pointers into them.
  const std::string cut = "Apify answered 500: " + long_body.substr(0, 200);
  const std::string accented = "Apify answered 503: " + [] {
    std::string s;
    for (int i = 0; i < 200; ++i) s += "\xc3\xa9";
    return s;
  }();
  // Each "é" is two bytes, so the body is 300 characters in 600 bytes. The cut keeps 200
  // characters, 400 bytes; a cut at 200 bytes would leave just 100 of them.
  std::string accented_body;
  for (int i = 0; i < 300; ++i) accented_body += "\xc3\xa9";
  // 401 and 402 have fixed sentences that ignore the body, whichever request met them. A 2xx
  // answer of the wrong shape counts as unreachable, so it reads "could not reach Apify" although
  // an answer came.
  const std::vector<Case> cases = {
      {"401", {.start = Reply::json(401, R"({"error":"bad token"})")}, "Apify rejected the API token (401)"},
      {"402", {.start = Reply::json(402, "whatever it says")}, "the Apify account is out of credit (402)"},
      {"500 with a long body", {.start = Reply::json(500, long_body)}, cut.c_str()},
      {"503 cut by characters", {.start = Reply::json(503, accented_body)}, accented.c_str()},
      {"404 with an empty body", {.start = Reply::json(404, "")}, "Apify answered 404: "},
      {"a poll answered 402", {.poll = Reply::json(402, "")}, "the Apify account is out of credit (402)"},
      {"items answered 500", {.start_status = "SUCCEEDED", .dataset = Reply::json(500, "down")},
       "Apify answered 500: down"},
      {"items that are an object", {.start_status = "SUCCEEDED", .dataset = Reply::json(200, R"({"items":[]})")},
       "could not reach Apify: the items are not a list"},
      {"a run without its dataset",
       {.start = Reply::json(201, R"({"data":{"id":"r","status":"RUNNING"}})")},
       "could not reach Apify: the answer does not read: missing field `defaultDatasetId`"},
      {"an answer without data", {.start = Reply::json(201, R"({"id":"r"})")},
       "could not reach Apify: the answer does not read: missing field `data`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApify fresh;
    fresh.actor(std::string(actors::posts), c.actor);
    Apify apify(runtime.executor(), fresh.base(), "t", limits::monitor_run);
    auto finished = run(run_actor(apify, std::string(actors::posts), Value::object(), 1, std::nullopt));
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.error().sentence(), c.sentence);
  }
}

// A repeated name at any depth turns the whole item into null, and the item keeps its place in the
// list. In the fourth item "id" appears twice but in different objects, which is no repeat; the
// fifth is lost to the object inside its array.
TEST_F(ApifyClient, a_member_given_twice_makes_only_its_own_item_unreadable) {
  fake.actor(std::string(actors::posts),
             {.start_status = "SUCCEEDED",
              .dataset = Reply::json(200, R"([{"id":"1","id":"2"},{"id":"3","author":{"name":"a","name":"b"}},)"
                                          R"("kept",{"id":"4","post":{"id":"5"}},[1,{"a":1,"a":2}]])")});
  auto apify = client();
  auto finished = run_posts(apify);
  ASSERT_TRUE(finished) << finished.error().sentence();
  EXPECT_EQ(finished->items, (std::vector<Value>{nullptr, nullptr, "kept", Value::parse(R"({"id":"4","post":{"id":"5"}})"),
                                                 nullptr}));
}

// The brackets balance, 201 opened and 201 closed, so the text is valid JSON and only its depth
// gets it refused. Unlike a repeated name, this fails the whole list.
TEST_F(ApifyClient, items_nested_past_the_limit_are_unreachable) {
  fake.actor(std::string(actors::posts), {.start_status = "SUCCEEDED",
                                          .dataset = Reply::json(200, "[" + std::string(200, '[') + std::string(201, ']'))});
  auto apify = client();
  auto finished = run_posts(apify);
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().sentence(), "could not reach Apify: the items are not JSON");
}

// The kind and the start of the sentence are checked, as the rest is the HTTP client's own
// wording. A single recorded request shows that the start was not sent again, which could have
// begun a second run.
TEST_F(ApifyClient, no_answer_is_unreachable_and_nothing_is_retried) {
  Reply closed;
  closed.close_before_answer = true;
  fake.actor(std::string(actors::posts), {.start = closed});
  auto apify = client();
  auto finished = run_posts(apify);
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().kind, Kind::unreachable);
  EXPECT_TRUE(finished.error().sentence().starts_with("could not reach Apify: ")) << finished.error().sentence();
  EXPECT_EQ(fake.requests().size(), 1u);
}

// The optional stays empty, so an unknown charge cannot be mistaken for a run that cost 0.
TEST_F(ApifyClient, a_missing_usage_reads_as_null) {
  fake.actor(std::string(actors::posts), {.start_status = "SUCCEEDED", .usage_usd = std::nullopt});
  auto apify = client();
  auto finished = run_posts(apify);
  ASSERT_TRUE(finished);
  EXPECT_FALSE(finished->run.usage_total_usd);
}

TEST(FakeApifyRuns, holds_each_poll_open_until_its_run_is_released) {
  runtime::Runtime runtime{2};
  FakeApify fake;
  fake.actor(std::string(actors::posts), {});
  Apify apify(runtime.executor(), fake.base(), "t", limits::monitor_run);
  // Spawns a run without blocking and gives its future. The client is captured by reference and
  // must outlive both runs.
  auto start = [&] {
    return asio::co_spawn(runtime.executor(),
                          testing::as_optional(run_actor(apify, std::string(actors::posts), Value::object(), 1, std::nullopt)),
                          asio::use_future);
  };
  auto a = start();
  auto b = start();
  // Both polls must be open before the first release, or there might be nothing held to release.
  ASSERT_TRUE(fake.wait_for_open_polls(2));
  EXPECT_EQ(fake.open_polls(), 2u);
  // Waits up to 10 ms per look, which also keeps the loop below from spinning. It must not be used
  // after get(), which leaves a future without state.
  auto ready = [](auto& f) { return f.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready; };
  ASSERT_TRUE(fake.release_next());
  // Either run may be the one released, so the test waits for whichever finishes first.
  while (!ready(a) && !ready(b)) {
  }
  EXPECT_NE(ready(a), ready(b));  // the other run's poll is still held
  EXPECT_EQ(fake.open_polls(), 1u);
  ASSERT_TRUE(fake.release_next());
  EXPECT_TRUE(*a.get());
  EXPECT_TRUE(*b.get());
  EXPECT_EQ(fake.open_polls(), 0u);
  EXPECT_FALSE(fake.release_next());
}

}  // namespace
}  // namespace quorvel::apify
