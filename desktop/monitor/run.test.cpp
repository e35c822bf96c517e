/*
 * Tests whole monitor runs against a fake server and a fake Apify, then the actor input and a
 * single lead check by themselves. The fixture shortens the shared waits, starts the app with a
 * monitor aimed at the fakes and puts the waits back afterwards. Tests that reach the server first
 * call script() for a full set of good answers, then override a route or the actor to bring about
 * their case, and afterwards look at the requests, logs, notices and marker file left behind.
 * Where checks must be caught in flight, the run is spawned with a future and the fakes' answers
 * are released step by step.
 */
#include "monitor/run.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "apify/client.hpp"
#include "transport/cloud.hpp"
#include "core/runs.hpp"
#include "monitor/check.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"
#include "support/fake_apify.hpp"
#include "support/wait.hpp"
#include "core/json/codec.hpp"
#include "headless_app.hpp"
#include "state/shared.hpp"
#include "workers/monitor.hpp"
#include "workers/writer.hpp"

namespace quorvel {
namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;
using testing::Reply;
using Kind = monitor::Skip::Kind;

// The organisation here must match the o1 in the paths that script() routes.
constexpr const char* session = R"({"token":"t","org":"o1"})";
constexpr const char* posts_actor = "harvestapi/linkedin-profile-posts";

// The code under test reads the system clock itself, so times in the test data are set relative to
// the real now instead of to a fixed date.
std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string profile(int n) { return "https://www.linkedin.com/in/lead-" + std::to_string(n); }

// The id "l" plus n is what joins a lead to the candidate of the same number.
json lead(int n) {
  return {{"id", "l" + std::to_string(n)}, {"ownerId", "u1"}, {"linkedinUrl", profile(n)}, {"name", nullptr},
          {"pictureUrl", nullptr}, {"headline", nullptr}, {"location", nullptr}, {"createdAt", 1}, {"removedAt", nullptr},
          {"archivedAt", nullptr}, {"stage", nullptr}};
}

// A candidate never checked nor looked up is fresh; one that posted an hour ago is active.
json candidate(int n, bool fresh = true) {
  return {{"leadId", "l" + std::to_string(n)}, {"checkedAt", nullptr},
          {"postedAt", fresh ? json(nullptr) : json(now_ms() - 3'600'000)}, {"lookedUp", !fresh}, {"high", 0},
          {"medium", 0}, {"tags", json::array()}, {"stage", nullptr}};
}

// The record is the same whatever the request said: id r1 and planned 2. Tests that compare
// planned numbers must tell the one sent from the one returned here.
json run_record(const std::string& status, bool finished) {
  return {{"id", "r1"}, {"trigger", "scheduled"}, {"slot", "2026-10-10T08:00"}, {"status", status}, {"planned", 2},
          {"plannedTiers", nullptr}, {"startedAt", 1}, {"heardAt", nullptr},
          {"finishedAt", finished ? json(2) : json(nullptr)}};
}

// The record names lead l1 whichever lead is being checked, so it cannot be used to tell leads
// apart.
json scrape_record(const std::string& id, const std::string& status) {
  return {{"id", id}, {"runId", "r1"}, {"leadId", "l1"}, {"source", "posts"}, {"status", status}, {"startedAt", 1}};
}

// The target URL in the query is what ties an item to a lead; the check keeps or drops the item by
// it.
json post_item(const std::string& id, const std::string& target) {
  return {{"id", id}, {"linkedinUrl", "https://www.linkedin.com/feed/update/" + id},
          {"postedAt", {{"timestamp", now_ms() - 3'600'000}}}, {"query", {{"targetUrl", target}}}};
}

class MonitorRun : public ::testing::Test, protected testing::AppHarness {
 protected:
  void SetUp() override {
    auto& waits = monitor::timing();
    // The waits are shared by the whole process, so they are saved here and restored in TearDown;
    // otherwise one test's values would leak into the next.
    saved = waits;
    // Long enough that a quick run ends before its first heartbeat; the lease test sets its own
    // value.
    waits.lease = 10s;
    // With no least time between notices, every check that reports gives one.
    waits.notice = 0ms;
    // The first pause is zero already, so these two let all three closing tries follow at once.
    waits.finish[1] = 1ms;
    waits.finish[2] = 1ms;
    start(session, [this](state::Parts& given) {
      auto ex = app().executor();
      writer = std::make_shared<writer::Writer>(ex, given.cloud, nullptr, nullptr, given.announce);
      // The second path is where the run's marker file goes, the same one that marker() returns.
      given.monitor = std::make_shared<Monitor>(ex, folder() / "run", given.cloud, given.announce, writer);
      // A base that is not empty makes the run build its Apify client for this address, so its
      // requests reach the fake.
      given.monitor->apify_base = apify.base();
      monitor = given.monitor;
    });
  }
  void TearDown() override { monitor::timing() = saved; }

  // An organisation with an Apify token, these leads and candidates, and a run the server opens.
  void script(int leads, int budget_cents, std::vector<json> candidates = {}) {
    // Leads are numbered from 1, and without a given list each gets one fresh candidate. A given
    // list may name a lead that is not among them, such as candidate 9 beside two leads.
    json listed = json::array();
    for (int n = 1; n <= leads; ++n) listed.push_back(lead(n));
    if (candidates.empty())
      for (int n = 1; n <= leads; ++n) candidates.push_back(candidate(n));
    // A test changes one of these answers by routing the same method and path again after this
    // call.
    fake().route("GET", "/v1/orgs/o1/secrets/apify-token", Reply::json(200, R"({"token":"apify-secret"})"));
    fake().route("GET", "/v1/orgs/o1/leads/all", Reply::json(200, json{{"leads", listed}}.dump()));
    // With comments off, each check plans posts alone, which keeps one scrape per lead in the
    // counts.
    fake().route("GET", "/v1/orgs/o1/settings",
                 Reply::json(200, json{{"runBudgetCents", budget_cents}, {"postsPerLead", 5}, {"collectComments", false},
                                       {"autoRunSince", nullptr},
                                       {"importance", {{"high", nullptr}, {"medium", nullptr}, {"low", nullptr}}},
                                       {"defaultOwnerId", nullptr}, {"mockZezarir", false}, {"secrets", json::object()}}
                                      .dump()));
    fake().route("GET", "/v1/orgs/o1/runs/candidates", Reply::json(200, json{{"leads", candidates}}.dump()));
    fake().route("GET", "/v1/orgs/o1/tags", Reply::json(200, R"({"tags":[]})"));
    fake().route("POST", "/v1/orgs/o1/runs", Reply::json(200, run_record("running", false).dump()));
    fake().route("POST", "/v1/orgs/o1/runs/r1/lease", Reply::json(200, run_record("running", false).dump()));
    fake().route("POST", "/v1/orgs/o1/runs/r1/finish", Reply::json(200, run_record("succeeded", true).dump()));
    for (int n = 1; n <= leads; ++n) {
      const std::string id = "s" + std::to_string(n);
      (void)id;
    }
    // Every lead is given the same scrape id, s1, so counts on the s1 paths add up over all leads
    // of a run.
    fake().route("POST", "/v1/orgs/o1/runs/r1/scrapes", Reply::json(200, scrape_record("s1", "running").dump()));
    fake().route("POST", "/v1/orgs/o1/scrapes/s1/apify", Reply::json(200, "{}"));
    fake().route("POST", "/v1/orgs/o1/scrapes/s1/results", Reply::json(200, scrape_record("s1", "succeeded").dump()));
    fake().route("POST", "/v1/orgs/o1/scrapes/s1/fail", Reply::json(200, scrape_record("s1", "failed").dump()));
  }

  monitor::Outcome run(std::optional<std::string> slot = "2026-10-10T08:00") {
    // Returns once the run has ended. Tests that must act while it is under way spawn monitor::run
    // themselves.
    return testing::run_task(app().executor(), monitor::run(monitor, std::move(slot)));
  }

  // Bodies come back in the order the requests are recorded, and a matching request whose body is
  // not JSON makes the parse throw.
  std::vector<json> bodies(const std::string& method, const std::string& target) {
    std::vector<json> out;
    for (const auto& r : fake().requests())
      if (r.method == method && r.target == target) out.push_back(json::parse(r.body));
    return out;
  }

  std::filesystem::path marker() { return folder() / "run"; }

  monitor::Timing saved;
  testing::FakeApify apify;
  std::shared_ptr<writer::Writer> writer;
  std::shared_ptr<Monitor> monitor;
};

TEST_F(MonitorRun, ends_as_a_skip_before_the_run_is_opened) {
  struct Case {
    const char* name;
    int leads;
    Reply token;
    Reply open;
    Kind kind;
    std::string sentence;
    // Whether the run gets as far as asking the server to open it.
    bool opens;
  };
  // The first case lacks both the token and the leads, so it also pins which of the two is
  // reported. Only the refused case gets past the reads, and its sentence is the server's own.
  const std::vector<Case> cases{
      {"no token, no leads", 0, Reply::refusal(404, "no secret"), Reply::json(200, "{}"), Kind::no_token, "", false},
      {"no leads", 0, Reply::json(200, R"({"token":"a"})"), Reply::json(200, "{}"), Kind::no_leads, "", false},
      {"refused", 1, Reply::json(200, R"({"token":"a"})"), Reply::refusal(409, "a run is open"), Kind::refused,
       "a run is open", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the case before sent, so the count of opening requests is for this case alone.
    fake().forget_requests();
    script(c.leads, 100);
    // Must come after script(), which routes a good token and a good opening.
    fake().route("GET", "/v1/orgs/o1/secrets/apify-token", c.token);
    fake().route("POST", "/v1/orgs/o1/runs", c.open);
    auto outcome = run();
    ASSERT_TRUE(std::holds_alternative<monitor::Skip>(outcome));
    EXPECT_EQ(std::get<monitor::Skip>(outcome).kind, c.kind);
    EXPECT_EQ(std::get<monitor::Skip>(outcome).sentence, c.sentence);
    EXPECT_EQ(fake().count("POST", "/v1/orgs/o1/runs"), c.opens ? 1u : 0u);
    EXPECT_FALSE(std::filesystem::exists(marker()));
  }
  // Checked after the loop, so it covers all the cases: none may log a start or reach Apify.
  EXPECT_TRUE(log_entries("run-started").empty());
  EXPECT_TRUE(apify.requests().empty());
}

TEST_F(MonitorRun, a_second_run_while_one_holds_the_permit_is_busy_without_a_request) {
  script(1, 100);
  // The permit lives until the end of the test, so the run below finds it taken. It is asked for
  // before any read, hence no request at all.
  auto held = monitor->one_run.try_acquire();
  ASSERT_TRUE(held);
  auto outcome = run();
  ASSERT_TRUE(std::holds_alternative<monitor::Skip>(outcome));
  EXPECT_EQ(std::get<monitor::Skip>(outcome).kind, Kind::busy);
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(MonitorRun, a_budget_of_nothing_opens_and_closes_with_no_apify_request) {
  // A budget of 0 leaves room only for the rounding margin, so the first plan does not fit; with
  // nothing in flight to wait for, the run goes straight to its close. Candidate 9 has no lead.
  script(2, 0, {candidate(1), candidate(2, false), candidate(9, false)});
  auto outcome = run();
  ASSERT_TRUE(std::holds_alternative<core::runs::Run>(outcome));
  EXPECT_EQ(std::get<core::runs::Run>(outcome).status, core::runs::Status::succeeded);

  // Every candidate counts, the one without a lead too.
  EXPECT_EQ(bodies("POST", "/v1/orgs/o1/runs"),
            std::vector<json>{json::parse(R"({"slot":"2026-10-10T08:00","planned":3,)"
                                          R"("plannedTiers":{"fresh":1,"active":2,"quiet":0,"dormant":0}})")});
  EXPECT_EQ(bodies("POST", "/v1/orgs/o1/runs/r1/finish"), std::vector<json>{json::object()});
  EXPECT_EQ(fake().count("POST", "/v1/orgs/o1/runs/r1/scrapes"), 0u);
  EXPECT_TRUE(apify.requests().empty());
  EXPECT_FALSE(std::filesystem::exists(marker()));

  const auto started = log_entries("run-started");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0]["message"], "A run started");
  // The request above said 3, yet the log says 2: the run logs the record the server returned, not
  // its own count.
  EXPECT_EQ(started[0]["context"], json::parse(R"({"run":"r1","slot":"2026-10-10T08:00","planned":2})"));
  const auto ended = log_entries("run-ended");
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0]["message"], "A run ended succeeded");
  EXPECT_EQ(ended[0]["context"]["status"], "succeeded");
  EXPECT_TRUE(ended[0]["context"]["ms"].is_number_integer());
  // One notice for the opening and one for the end; no check ran to add another.
  EXPECT_EQ(announced(), (std::vector<std::string>{R"(["runs","activities"])", R"(["runs","activities"])"}));
  // Each change notice also wakes the writer.
  EXPECT_TRUE(writer->wake.clear());
}

TEST_F(MonitorRun, nine_fresh_leads_held_running_start_eight_until_one_is_released) {
  // The budget of 10 dollars is far above nine estimates of 0.00205 (0.01845 together), so only
  // the limit on checks in flight can hold the ninth back.
  script(9, 1000);
  apify.actor(posts_actor, {});
  auto ex = app().executor();
  // Spawned with a future, so this thread stays free to steer the fake while the run waits on it.
  auto pending = asio::co_spawn(ex, testing::as_optional(monitor::run(monitor, std::nullopt)), asio::use_future);

  ASSERT_TRUE(apify.wait_for_open_polls(8));
  EXPECT_EQ(apify.started().size(), 8u);
  // Ending one actor run lets its check report, which frees the place the ninth lead is waiting
  // for.
  ASSERT_TRUE(apify.release_next());
  ASSERT_TRUE(testing::eventually([&] { return apify.started().size() == 9u; }, 10s, 5ms));
  while (apify.release_next()) {
  }
  // The ninth check may open its poll after the loop above has found nothing to release, so
  // releasing goes on until the run is over.
  ASSERT_TRUE(testing::eventually([&] {
    while (apify.release_next()) {
    }
    return pending.wait_for(0s) == std::future_status::ready;
  }, 20s, 5ms));
  auto outcome = std::move(*pending.get());
  ASSERT_TRUE(std::holds_alternative<core::runs::Run>(outcome));
  // Nine results on one path, because every lead shares scrape s1.
  EXPECT_EQ(fake().count("POST", "/v1/orgs/o1/scrapes/s1/results"), 9u);
  for (const auto& request : apify.requests()) EXPECT_EQ(request.authorization, "Bearer apify-secret");
}

TEST_F(MonitorRun, checks_that_finish_close_together_give_no_change_notice_of_their_own) {
  // Overrides the fixture's zero, under which the three checks would each add a notice and make
  // five in all.
  monitor::timing().notice = std::chrono::hours(1);
  script(3, 1000);
  apify.actor(posts_actor, {.start_status = "SUCCEEDED"});
  ASSERT_TRUE(std::holds_alternative<core::runs::Run>(run()));
  EXPECT_EQ(fake().count("POST", "/v1/orgs/o1/scrapes/s1/results"), 3u);
  // One notice when the run opened and one when it ended.
  EXPECT_EQ(announced().size(), 2u);
}

TEST_F(MonitorRun, a_402_is_stored_as_the_scrapes_error_and_the_run_goes_on) {
  script(3, 1000);
  // The start itself is refused, so there is no actor run to record: the scrape is failed and its
  // Apify path is never called.
  apify.actor(posts_actor, {.start = Reply::json(402, R"({"error":{"type":"not-enough-usage"}})")});
  auto outcome = run();
  ASSERT_TRUE(std::holds_alternative<core::runs::Run>(outcome));
  // Three equal bodies, one per lead: the refusal of the first does not keep the other two from
  // being tried.
  EXPECT_EQ(bodies("POST", "/v1/orgs/o1/scrapes/s1/fail"),
            std::vector<json>(3, json{{"error", "the Apify account is out of credit (402)"}}));
  EXPECT_EQ(fake().count("POST", "/v1/orgs/o1/scrapes/s1/results"), 0u);
  EXPECT_EQ(fake().count("POST", "/v1/orgs/o1/scrapes/s1/apify"), 0u);
}

TEST_F(MonitorRun, a_lease_conflict_stops_the_checking_and_the_run_is_read_back) {
  // Sends the first lease request almost at once; its answer is then held back until the test
  // releases it.
  monitor::timing().lease = 1ms;
  script(9, 1000);
  apify.actor(posts_actor, {});
  auto conflict = Reply::refusal(409, "the run is over");
  // Without the hold, the conflict could end the run before the eight checks had started, and the
  // counts below would vary.
  conflict.hold = "lease";
  fake().route("POST", "/v1/orgs/o1/runs/r1/lease", conflict);
  // The close meets a conflict too, so the final record must come from reading the run back, which
  // is routed next.
  fake().route("POST", "/v1/orgs/o1/runs/r1/finish", Reply::refusal(409, "the run is over"));
  fake().route("GET", "/v1/orgs/o1/runs/r1", Reply::json(200, run_record("partial", true).dump()));
  auto pending = asio::co_spawn(app().executor(), testing::as_optional(monitor::run(monitor, std::nullopt)),
                                asio::use_future);
  ASSERT_TRUE(apify.wait_for_open_polls(8));
  fake().release("lease");
  ASSERT_EQ(pending.wait_for(20s), std::future_status::ready);
  auto outcome = std::move(*pending.get());

  ASSERT_TRUE(std::holds_alternative<core::runs::Run>(outcome));
  EXPECT_EQ(std::get<core::runs::Run>(outcome).status, core::runs::Status::partial);
  EXPECT_EQ(apify.started().size(), 8u);  // the ninth lead was never started
  // A conflict counts as an answer, so the finish is sent once, not three times.
  EXPECT_EQ(fake().count("POST", "/v1/orgs/o1/runs/r1/finish"), 1u);
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o1/runs/r1"), 1u);
  EXPECT_EQ(fake().count("POST", "/v1/orgs/o1/scrapes/s1/results"), 0u);  // the checks were dropped
  // The server answered, so the marker is removed even though the finish was refused.
  EXPECT_FALSE(std::filesystem::exists(marker()));
  EXPECT_EQ(log_entries("run-ended").at(0)["message"], "A run ended partial");
}

TEST_F(MonitorRun, three_failed_closes_keep_the_marker_and_log_the_opened_status) {
  // No budget means no checks, so the run goes directly to closing.
  script(1, 0);
  fake().route("POST", "/v1/orgs/o1/runs/r1/finish", Reply::refusal(500, "down"));
  auto outcome = run();
  ASSERT_TRUE(std::holds_alternative<core::runs::Run>(outcome));
  // With no final record the run falls back on the one it got at opening, which still says
  // running.
  EXPECT_EQ(std::get<core::runs::Run>(outcome).status, core::runs::Status::running);
  EXPECT_EQ(fake().count("POST", "/v1/orgs/o1/runs/r1/finish"), 3u);
  // The marker stays, holding the run's id, because the server never answered the close.
  EXPECT_EQ(testing::slurp(marker()), "r1");
  struct stat st {};
  ASSERT_EQ(::stat(marker().c_str(), &st), 0);
  // Only the owner may read or write the marker.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(log_entries("run-ended").at(0)["message"], "A run ended running");
}

// The actor's input follows the plan: how far back, and how many items, members in order.
TEST(ActorInput, looks_back_as_far_as_the_plan_says) {
  // The posts limit goes back one hour past the last check: checked at 04:00, the limit is 03:00.
  // A fresh lead is looked back on for 60 days, from 27 December to 28 October. Comments take a
  // coarse window instead, the first that covers the time since the last check: 24h for 2 hours,
  // week for 5 days, month for 20.
  const std::int64_t now = 1'798'351'200'000;  // 2026-12-27T06:00:00.000Z
  const std::int64_t hour = 3'600'000, day = 24 * hour;
  const std::vector<monitor::Source> sources{monitor::Source::posts, monitor::Source::comments};
  struct Case {
    const char* name;
    core::leads::Candidate candidate;
    const char* posts;
    const char* comments;  // none for a plan of posts alone
  };
  const std::vector<Case> cases{
      {"checked 2 hours ago", {.lead_id = "l1", .checked_at = now - 2 * hour, .looked_up = true},
       R"({"targetUrls":["P"],"maxPosts":5,"postedLimitDate":"2026-12-27T03:00:00.000Z"})",
       R"({"profiles":["P"],"maxItems":10,"postedLimit":"24h"})"},
      {"checked 5 days ago", {.lead_id = "l1", .checked_at = now - 5 * day, .looked_up = true},
       R"({"targetUrls":["P"],"maxPosts":5,"postedLimitDate":"2026-12-22T05:00:00.000Z"})",
       R"({"profiles":["P"],"maxItems":25,"postedLimit":"week"})"},
      {"checked 20 days ago", {.lead_id = "l1", .checked_at = now - 20 * day, .looked_up = true},
       R"({"targetUrls":["P"],"maxPosts":5,"postedLimitDate":"2026-12-07T05:00:00.000Z"})",
       R"({"profiles":["P"],"maxItems":25,"postedLimit":"month"})"},
      {"fresh", {.lead_id = "l1"}, R"({"targetUrls":["P"],"maxPosts":1,"postedLimitDate":"2026-10-28T06:00:00.000Z"})",
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto plan = monitor::plan_checks(c.candidate, now, sources, 5);
    // Comments are among the sources in every case, yet a fresh lead is planned for posts alone.
    ASSERT_EQ(plan.checks.size(), c.comments ? 2u : 1u);
    EXPECT_EQ(monitor::actor_input(plan.checks[0], "P", now).dump(), c.posts);
    if (c.comments) {
      EXPECT_EQ(monitor::actor_input(plan.checks[1], "P", now).dump(), c.comments);
    }
  }
}

// Read through the app's own JSON codec from the same data the fake serves, so the lead is what a
// run would get.
core::leads::Lead the_lead() {
  const auto text = lead(1).dump();
  return core::json::read<core::leads::Lead>(std::string_view(text)).value();
}

// One check against both fakes: the scrape, the actor run and the results.
class LeadCheck : public MonitorRun {
 protected:
  // Makes one check of a fresh lead l1 in which the actor returns ten items, the first
  // items_about_others of them about lead 2. No usage means that Apify reports no cost.
  monitor::Checked check(int items_about_others, std::optional<double> usage) {
    json items = json::array();
    // The lead's own items carry a trailing slash that its stored URL lacks, so they are kept only
    // if the comparison allows for it.
    for (int n = 0; n < 10; ++n)
      items.push_back(post_item("p" + std::to_string(n), n < items_about_others ? profile(2) : profile(1) + "/"));
    apify.actor(posts_actor, {.start_status = "SUCCEEDED", .usage_usd = usage, .items = items});
    auto scope = cloud().scope();
    monitor::CheckOrder order;
    order.scope = scope.value();
    order.apify = std::make_shared<const apify::Apify>(app().executor(), apify.base(), "apify-secret",
                                                       apify::limits::monitor_run);
    order.run_id = "r1";
    order.lead = the_lead();
    order.now = now_ms();
    core::leads::Candidate fresh{.lead_id = "l1"};
    const std::vector<monitor::Source> sources{monitor::Source::posts};
    order.plan = monitor::plan_checks(fresh, order.now, sources, 5).checks;
    order.stop = stop;
    return testing::run_task(app().executor(), monitor::check_lead(std::move(order)));
  }
  // Made while the fixture is constructed, before SetUp, so the app's executor must exist by then.
  // The test keeps its share to see whether the check raised it.
  std::shared_ptr<runtime::WakeSignal> stop = std::make_shared<runtime::WakeSignal>(app().executor());
};

TEST_F(LeadCheck, keeps_the_items_about_the_lead_and_prices_every_item_returned) {
  script(1, 1000);
  const auto checked = check(3, std::nullopt);
  // Both figures fit 0.002 an item plus 0.00005: one item planned gives 0.00205, ten returned give
  // 0.02005. The cost can therefore end above the estimate.
  EXPECT_NEAR(checked.estimate, 0.00205, 1e-9);
  EXPECT_NEAR(checked.cost, 0.02005, 1e-9);  // ten items, though three were about someone else
  const auto sent = bodies("POST", "/v1/orgs/o1/scrapes/s1/results");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NEAR(sent[0]["costUsd"].get<double>(), 0.02005, 1e-9);
  EXPECT_EQ(sent[0]["lookedUp"], true);
  EXPECT_EQ(sent[0]["lead"], json::parse(R"({"name":null,"pictureUrl":null,"headline":null})"));
  // Ten items less the three about lead 2; the first one kept is therefore p3.
  ASSERT_EQ(sent[0]["activities"].size(), 7u);
  EXPECT_EQ(sent[0]["activities"][0]["externalId"], "p3");
  EXPECT_EQ(bodies("POST", "/v1/orgs/o1/runs/r1/scrapes"),
            std::vector<json>{json::parse(R"({"leadId":"l1","source":"posts","tier":"fresh"})")});
  // The start carries the item limit and the estimate as the charge cap.
  ASSERT_FALSE(apify.requests().empty());
  EXPECT_EQ(apify.requests()[0].query, "timeout=300&maxItems=1&maxTotalChargeUsd=0.00205");
}

TEST_F(LeadCheck, costs_what_apify_reported_when_that_is_more) {
  struct Case {
    std::optional<double> usage;
    double cost;
  };
  // The cost is the larger of the reported usage and the price of the ten items, 0.02005: a usage
  // of 0.5 wins, one of 0.004 does not.
  for (const auto& c : std::vector<Case>{{0.5, 0.5}, {0.004, 0.02005}}) {
    script(1, 1000);
    fake().forget_requests();
    EXPECT_NEAR(check(0, c.usage).cost, c.cost, 1e-9);
  }
}

TEST_F(LeadCheck, a_refused_scrape_raises_the_stop_signal_and_costs_nothing) {
  script(1, 1000);
  fake().route("POST", "/v1/orgs/o1/runs/r1/scrapes", Reply::refusal(409, "the run is over"));
  EXPECT_EQ(check(0, std::nullopt).cost, 0.0);
  // In a whole run this signal ends the checking, since the run is over on the server.
  EXPECT_TRUE(stop->clear());
  EXPECT_TRUE(apify.requests().empty());
}

TEST_F(LeadCheck, an_actor_run_that_ends_otherwise_fails_the_scrape_at_its_estimate) {
  script(1, 1000);
  apify.actor(posts_actor, {.start_status = "TIMED-OUT"});
  auto scope = cloud().scope();
  // The plan is left empty at first because planning needs order.now, which is set here.
  monitor::CheckOrder order{scope.value(),
                            std::make_shared<const apify::Apify>(app().executor(), apify.base(), "k",
                                                                 apify::limits::monitor_run),
                            "r1", the_lead(), {}, now_ms(), core::priority::Tier::fresh, stop};
  core::leads::Candidate fresh{.lead_id = "l1"};
  const std::vector<monitor::Source> sources{monitor::Source::posts};
  order.plan = monitor::plan_checks(fresh, order.now, sources, 5).checks;
  const auto checked = testing::run_task(app().executor(), monitor::check_lead(std::move(order)));
  // No items are there to be priced, so the check is charged at its estimate instead of nothing.
  EXPECT_NEAR(checked.cost, 0.00205, 1e-9);
  EXPECT_EQ(bodies("POST", "/v1/orgs/o1/scrapes/s1/fail"),
            (std::vector<json>{json{{"error", "the actor run ended as TIMED-OUT"}}}));
}

}  // namespace
}  // namespace quorvel
