/*
 * Drives the run commands by name through the harness, with a monitor in place and a fake API
 * server behind it, and checks both the answer and what the server was asked. Each test starts the
 * app first, then sets the server's routes, then calls. A run goes on after its command has
 * answered, so the tests hold back a reply or poll for a request instead of assuming an order.
 */
#include "commands/all.hpp"

#include <gtest/gtest.h>

#include <future>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "transport/cloud.hpp"
#include "headless_app.hpp"
#include "support/app_harness.hpp"
#include "support/fake_api.hpp"
#include "support/wait.hpp"
#include "workers/monitor.hpp"

namespace quorvel::commands {
namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;
using testing::Reply;

const std::string ada =
    R"({"id":"l1","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/ada","name":"Ada","pictureUrl":null,)"
    R"("headline":"CTO","location":"Oslo","createdAt":1,"removedAt":null,"archivedAt":null,"tagIds":[],)"
    R"("companyTagIds":[],"stage":null})";
const std::string settings =
    R"({"runBudgetCents":0,"postsPerLead":2,"collectComments":false,"autoRunSince":null,)"
    R"("importance":{"high":null,"medium":null,"low":null},"mockZezarir":false,"secrets":{}})";
// The id holds a space, so a path that names the run has to carry it as r%201, the form the finish
// routes below are set on.
const std::string opened = R"({"id":"r 1","trigger":"manual","slot":null,"status":"running","planned":1,)"
                           R"("plannedTiers":{"fresh":1,"active":0,"quiet":0,"dormant":0},"startedAt":5})";
// The same run once over: the status has changed, and heardAt and finishedAt are added.
const std::string closed = R"({"id":"r 1","trigger":"manual","slot":null,"status":"succeeded","planned":1,)"
                           R"("plannedTiers":{"fresh":1,"active":0,"quiet":0,"dormant":0},"startedAt":5,)"
                           R"("heardAt":6,"finishedAt":7})";

class RunsTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  // With the monitor the application builds, on the harness's connection.
  void start() {
    // The monitor is made inside the callback because it is built from the cloud and the announcer
    // that the callback is handed.
    AppHarness::start(R"({"token":"t","org":"o1"})", [this](state::Parts& parts) {
      parts.monitor = std::make_shared<Monitor>(app().executor(), folder() / "run", parts.cloud, parts.announce, nullptr);
    });
  }
  // An org with a token, one lead and no budget: a run opens and closes without checking anyone.
  void org_ready() {
    fake().route("GET", "/v1/orgs/o1/secrets/apify-token", Reply::json(200, R"({"token":"apify-secret"})"));
    fake().route("GET", "/v1/orgs/o1/leads/all", Reply::json(200, R"({"leads":[)" + ada + "]}"));
    fake().route("GET", "/v1/orgs/o1/settings", Reply::json(200, settings));
    fake().route("GET", "/v1/orgs/o1/runs/candidates",
                 Reply::json(200, R"({"leads":[{"leadId":"l1","lookedUp":false,"high":0,"medium":0,"tags":[]}]})"));
    fake().route("GET", "/v1/orgs/o1/tags", Reply::json(200, R"({"tags":[]})"));
  }
};

TEST_F(RunsTest, run_now_answers_what_keeps_a_run_from_starting) {
  start();
  const std::string token = "/v1/orgs/o1/secrets/apify-token";
  const std::string leads = "/v1/orgs/o1/leads/all";
  struct Case {
    const char* what;
    Reply token;
    std::string leads;
    std::string sentence;
  };
  // The first case lacks both the token and a lead yet expects only the token's sentence, which
  // fixes which of the two is told first. The third answers 200 with an empty object where a leads
  // list is due, so a reply can fail on its shape alone.
  const Case cases[] = {
      {"no token and no lead", Reply::refusal(404, "No such secret."), R"({"leads":[]})",
       "add your Apify API token in Settings first"},
      {"no lead", Reply::json(200, R"({"token":"a"})"), R"({"leads":[]})", "add a lead to monitor first"},
      {"a failed read", Reply::json(200, R"({"token":"a"})"), "{}",
       "the server answered 200 OK in an unexpected shape"},
  };
  fake().route("GET", "/v1/orgs/o1/settings", Reply::json(200, settings));
  for (const auto& c : cases) {
    fake().route("GET", token, c.token);
    // The leads answer waits until the token and settings reads are in: a read that a failure
    // drops while on its way would otherwise reach the server after the checks below began.
    Reply held = Reply::json(200, c.leads);
    // The hold is named after the case, so waiting for it and releasing it can't touch another
    // case's reply.
    held.hold = std::string("leads ") + c.what;
    fake().route("GET", leads, held);
    // With earlier requests forgotten, the wait for 3 below means this case's own reads of the
    // token, the settings and the leads.
    fake().forget_requests();
    // The call can't finish while the leads reply is held, so it runs on a second thread and
    // leaves this one free to release it.
    auto answering = std::async(std::launch::async, [&] { return call("run_now"); });
    EXPECT_TRUE(fake().wait_for_holding(1, held.hold)) << c.what;
    EXPECT_TRUE(fake().wait_for_requests(3)) << c.what;
    fake().release(held.hold);
    auto answer = answering.get();
    EXPECT_FALSE(answer.ok) << c.what;
    EXPECT_EQ(answer.sentence(), c.sentence) << c.what;
  }
  EXPECT_EQ(fake().count("POST", "/v1/orgs/o1/runs"), 0u);

  // A run in progress is told before anything is asked.
  fake().forget_requests();
  // Taking the monitor's permit by hand puts it in the state of a run under way, without starting
  // one.
  auto permit = state()->monitor->one_run.try_acquire();
  ASSERT_TRUE(permit);
  EXPECT_EQ(call("run_now").sentence(), "a run is already in progress");
  // With the permit given back, the next refusal comes from the forgotten session and not from a
  // run in progress.
  permit.release();
  EXPECT_TRUE(fake().requests().empty());

  ASSERT_TRUE(cloud().forget_session());
  EXPECT_EQ(call("run_now").sentence(), "You're signed out. Sign in again.");
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(RunsTest, run_now_answers_before_the_run_opens_and_the_run_goes_on_alone) {
  start();
  org_ready();
  Reply held = Reply::json(200, opened);
  held.hold = "open";
  fake().route("POST", "/v1/orgs/o1/runs", held);
  fake().route("POST", "/v1/orgs/o1/runs/r%201/finish", Reply::json(200, closed));

  auto answer = call("run_now");
  ASSERT_TRUE(answer.ok) << answer.sentence();
  EXPECT_TRUE(answer.value.is_null());
  // The open reply is still held, so no finish can have been sent yet, however quickly the run
  // moves.
  EXPECT_EQ(fake().count("POST", "/v1/orgs/o1/runs/r%201/finish"), 0u);
  // While the run waits for the server, another is refused.
  ASSERT_TRUE(testing::eventually([&] { return fake().count("POST", "/v1/orgs/o1/runs") == 1; }, 10s));
  EXPECT_EQ(call("run_now").sentence(), "a run is already in progress");

  fake().release("open");
  ASSERT_TRUE(testing::eventually([&] { return fake().count("POST", "/v1/orgs/o1/runs/r%201/finish") == 1; }, 10s));
  auto requests = fake().requests();
  auto open = std::ranges::find_if(requests, [](const auto& r) { return r.target == "/v1/orgs/o1/runs" && r.method == "POST"; });
  ASSERT_NE(open, requests.end());
  EXPECT_EQ(json::parse(open->body)["slot"], nullptr);
  // The run gives its permit back once it is over.
  ASSERT_TRUE(testing::eventually([&] { return bool(state()->monitor->one_run.try_acquire()); }, 10s));
}

TEST_F(RunsTest, end_run_answers_the_closed_run_or_the_servers_conflict) {
  start();
  // The route has two replies in turn: the first call gets the closed run, the second the
  // conflict.
  fake().route("POST", "/v1/orgs/o1/runs/r%201/finish",
               {Reply::json(200, closed), Reply::refusal(409, "The run is over already.")});
  auto ended = call("end_run", {{"runId", "r 1"}});
  ASSERT_TRUE(ended.ok) << ended.sentence();
  // The dumped texts are compared, so the order of the keys counts too.
  EXPECT_EQ(ended.value.dump(), json::parse(closed).dump());
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["runs"])"});
  auto again = call("end_run", {{"runId", "r 1"}});
  EXPECT_EQ(again.sentence(), "The run is over already.");
  // Still the one announcement from the first call: a refused end changes nothing, so it tells
  // nobody.
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["runs"])"});
  auto sent = fake().requests();
  ASSERT_EQ(sent.size(), 2u);
  // The path alone names the run; the body is an empty object.
  EXPECT_EQ(sent[0].body, "{}");
}

}  // namespace
}  // namespace quorvel::commands
