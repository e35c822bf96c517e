// The real executable runs the latest slot at the scheduler's first tick, against the fake API
// server and the fake Apify, and logs the run's start and end.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "schedule/local_time.hpp"
#include "support/fake_api.hpp"
#include "support/fake_apify.hpp"
#include "support/process.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"
#include "workers/scheduler.hpp"

namespace quorvel::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// Prepares a signed-in home and canned replies on two local fakes, then starts the program hidden
// and lets it act without further input. The log file is the signal the test waits on; once the
// program is stopped, the requests both fakes recorded are checked along with the log. The replies
// are chained by id: l1 is the lead, run 1 the run and s 1 its scrape, so changing an id means
// changing the bodies and paths that repeat it.
const std::string ada =
    R"({"id":"l1","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/ada","name":"Ada","pictureUrl":null,)"
    R"("headline":"CTO","location":"Oslo","createdAt":1,"removedAt":null,"archivedAt":null,"tagIds":[],)"
    R"("companyTagIds":[],"stage":null})";

// The slot the scheduler's tick sees now, in this computer's zone.
std::string slot_now() {
  // The scheduler's own functions give the expected slot, so no slot time is written out here.
  const auto* zone = schedule::local_zone();
  auto local = zone->to_local(date::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
  return scheduler::slot_text(scheduler::latest_slot(local));
}

std::string run_json(const std::string& slot, const std::string& status, bool finished) {
  // The planned count equals the sum of the tiers, 1 = 1 + 0 + 0 + 0, and finishedAt stays null
  // until the run is finished.
  json run{{"id", "run 1"},       {"trigger", "scheduled"}, {"slot", slot},       {"status", status},
           {"planned", 1},        {"plannedTiers", {{"fresh", 1}, {"active", 0}, {"quiet", 0}, {"dormant", 0}}},
           {"startedAt", 1000},   {"heardAt", 1000},        {"finishedAt", finished ? json(2000) : json(nullptr)}};
  return run.dump();
}

TEST(MonitorRunApp, the_first_tick_runs_the_latest_slot_through_both_fakes) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  FakeApi fake;
  FakeApify apify;
  // Taken before the program starts, since a slot boundary may pass while it runs; the second
  // reading, after the run, covers that case.
  const std::string before = slot_now();
  fake.route("GET", "/v1/orgs/o1/settings",
             Reply::json(200, R"({"runBudgetCents":100,"postsPerLead":2,"collectComments":false,"autoRunSince":0,)"
                              R"("importance":{"high":null,"medium":null,"low":null},"mockZezarir":false,"secrets":{}})"));
  fake.route("GET", "/v1/orgs/o1/runs", Reply::json(200, R"({"runs":[],"next":null})"));
  fake.route("GET", "/v1/orgs/o1/secrets/apify-token", Reply::json(200, R"({"token":"apify-secret-9"})"));
  fake.route("GET", "/v1/orgs/o1/leads/all", Reply::json(200, R"({"leads":[)" + ada + "]}"));
  // Never looked up and with no counts, the lead is planned as fresh, which the body of the
  // opening request confirms below.
  fake.route("GET", "/v1/orgs/o1/runs/candidates",
             Reply::json(200, R"({"leads":[{"leadId":"l1","lookedUp":false,"high":0,"medium":0,"tags":[]}]})"));
  fake.route("GET", "/v1/orgs/o1/tags", Reply::json(200, R"({"tags":[]})"));
  // The run's answers carry the slot the scheduler asked for.
  fake.route("POST", "/v1/orgs/o1/runs", Reply::json(200, run_json(before, "running", false)));
  // The id holds a space, so the program has to percent-encode it: "run 1" becomes run%201 in the
  // path, and "s 1" becomes s%201.
  fake.route("POST", "/v1/orgs/o1/runs/run%201/finish", Reply::json(200, run_json(before, "succeeded", true)));
  fake.route("POST", "/v1/orgs/o1/runs/run%201/lease", Reply::json(200, run_json(before, "running", false)));
  const std::string scrape = R"({"id":"s 1","runId":"run 1","leadId":"l1","source":"posts","status":"running",)"
                             R"("tier":"fresh","startedAt":1100})";
  fake.route("POST", "/v1/orgs/o1/runs/run%201/scrapes", Reply::json(200, scrape));
  fake.route("POST", "/v1/orgs/o1/scrapes/s%201/apify", Reply::no_content());
  fake.route("POST", "/v1/orgs/o1/scrapes/s%201/results",
             Reply::json(200, R"({"id":"s 1","runId":"run 1","leadId":"l1","source":"posts","status":"succeeded",)"
                              R"("found":0,"added":0,"costUsd":0.00105,"tier":"fresh","startedAt":1100,"finishedAt":1200})"));
  FakeApify::Actor posts;
  // A single finished status means one poll is enough, which keeps the Apify calls down to three.
  posts.polls = {"SUCCEEDED"};
  apify.actor("harvestapi/linkedin-profile-posts", posts);

  TempHome home;
  signed_in_home(home, fake, {.token = "tok-5", .org = "o1", .apify = apify.base()});
  auto data = home.data_folder();
  ProcessOptions options;
  options.env = home.env();
  options.limit = 90s;
  Child app(quorvel_executable(), {"--hidden"}, options);

  ASSERT_TRUE(eventually([&] { return slurp(data / "logs.jsonl").find("\"run-ended\"") != std::string::npos; }, 60s))
      << slurp(data / "logs.jsonl");
  const std::string after = slot_now();
  // Stopped before the records are read, so that no later tick adds to what is counted.
  app.kill();

  // The run opened for the slot of the first tick.
  auto requests = fake.requests();
  // The target is compared whole, because the finish and lease requests are also POSTs and begin
  // with the same path.
  auto open = std::ranges::find_if(requests, [](const Recorded& r) { return r.method == "POST" && r.target == "/v1/orgs/o1/runs"; });
  ASSERT_NE(open, requests.end());
  const auto slot = json::parse(open->body)["slot"].get<std::string>();
  EXPECT_TRUE(slot == before || slot == after) << slot;
  // Compared as text, so the order of the keys counts as well as their values.
  EXPECT_EQ(open->body, R"({"slot":")" + slot + R"(","planned":1,"plannedTiers":{"fresh":1,"active":0,"quiet":0,"dormant":0}})");
  // The list may be read more than once, but a run is finished exactly once.
  EXPECT_GE(fake.count("GET", "/v1/orgs/o1/runs?limit=20"), 1u);
  EXPECT_EQ(fake.count("POST", "/v1/orgs/o1/runs/run%201/finish"), 1u);
  for (const auto& r : requests) {
    if (r.target.starts_with("/v1/orgs/")) {
      EXPECT_EQ(r.header("authorization"), "Bearer tok-5") << r.target;
    }
  }
  // A fresh lead: its latest post, however old, through the posts actor.
  auto calls = apify.requests();
  // In order: start the actor, wait for its run, read its dataset.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].method, "POST");
  EXPECT_EQ(calls[0].path, "/v2/acts/harvestapi~linkedin-profile-posts/runs");
  // Only the start is compared; the amount of the charge limit is left open.
  EXPECT_TRUE(calls[0].query.starts_with("timeout=300&maxItems=1&maxTotalChargeUsd=")) << calls[0].query;
  auto input = json::parse(calls[0].body);
  EXPECT_EQ(input["targetUrls"], json::array({"https://www.linkedin.com/in/ada"}));
  // The settings say two posts per lead, yet a fresh lead asks for one.
  EXPECT_EQ(input["maxPosts"], 1);
  EXPECT_EQ(calls[1].method + " " + calls[1].path + "?" + calls[1].query, "GET /v2/actor-runs/run-1?waitForFinish=60");
  EXPECT_EQ(calls[2].method + " " + calls[2].path + "?" + calls[2].query,
            "GET /v2/datasets/dataset-1/items?clean=true&format=json");
  // Each server gets its own token: tok-5 goes to the API, this one to Apify.
  for (const auto& c : calls) EXPECT_EQ(c.authorization, "Bearer apify-secret-9") << c.path;
  auto results = std::ranges::find_if(requests, [](const Recorded& r) { return r.target == "/v1/orgs/o1/scrapes/s%201/results"; });
  ASSERT_NE(results, requests.end());
  // Finding no posts still counts as having looked the lead up.
  EXPECT_EQ(json::parse(results->body)["lookedUp"], true);
  EXPECT_EQ(json::parse(results->body)["activities"], json::array());

  auto log = slurp(data / "logs.jsonl");
  EXPECT_NE(log.find(R"("event":"run-started")"), std::string::npos) << log;
  EXPECT_NE(log.find(R"("event":"run-ended")"), std::string::npos) << log;
  // Neither token may reach the log.
  EXPECT_EQ(log.find("apify-secret-9"), std::string::npos);
  EXPECT_EQ(log.find("tok-5"), std::string::npos);
  // The run closed: its marker is gone.
  EXPECT_FALSE(std::filesystem::exists(data / "run"));
}

}  // namespace
}  // namespace quorvel::testing
