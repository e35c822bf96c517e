// The coverage and analytics use-cases against the fake API server: the window's `since` on the
// computer's calendar, the facts and the run order fetched at once, and whole failures.

#include "state/analytics.hpp"

#include <gtest/gtest.h>

#include <date/tz.h>
#include <boost/asio/use_future.hpp>

#include "analytics/calendar.hpp"
#include "app_state.hpp"
#include "headless_app.hpp"
#include "transport/cloud.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace quorvel::state {
namespace {

using namespace std::chrono_literals;
using testing::Reply;

// Both paths name the organisation o1, the one in the session SetUp starts with, and carry no
// query, so they serve as the route to answer and as the prefix last_target looks for.
constexpr const char* engagement_path = "/v1/orgs/o1/analytics/engagement";
constexpr const char* coverage_path = "/v1/orgs/o1/analytics/coverage";
// A dollar a run and one run that planned 500 fresh and 1,000 active leads, no check priced: the
// fallback price affords all 500 fresh and 452 active. The closing brace is the caller's.
constexpr const char* budget_of_a_dollar =
    R"({"runBudgetCents":100,"runs":[{"id":"r1","trigger":"manual","slot":null,"status":"succeeded","planned":3,)"
    R"("plannedTiers":{"fresh":500,"active":1000,"quiet":0,"dormant":0},"startedAt":5,"heardAt":null,)"
    R"("finishedAt":null}],"checks":[])";

// Milliseconds since the epoch for a UTC date plus an offset into that day; with no offset it is
// UTC midnight. Offsets such as 23h + 30min convert to milliseconds by themselves.
std::int64_t utc_ms(int y, unsigned m, unsigned d, std::chrono::milliseconds time = 0ms) {
  return (date::sys_days{date::year{y} / m / d} + time).time_since_epoch().count();
}

// Runs the use-cases in a started application against the fake server, with the calendar's clock
// and zone pinned so that "today" is known. That clock is shared by the whole process, so each
// test saves it before pinning and puts it back afterwards, or a later test would inherit the
// date.
class AnalyticsTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  // The clock is saved before at() overwrites it and pinned before the application starts, so the
  // application starts with its calendar already at 21 October 2026, 15:00 UTC.
  void SetUp() override {
    saved_ = analytics::clock();
    at("UTC", utc_ms(2026, 10, 21, 15h));
    start(R"({"token":"t1","org":"o1"})");
  }
  void TearDown() override { analytics::clock() = saved_; }

  // Changes the zone and the instant together, since the local day depends on both. The lambda
  // takes ms by value because the clock keeps it after this call has returned.
  static void at(const char* zone, std::int64_t ms) {
    analytics::clock().zone = date::locate_zone(zone);
    analytics::clock().now = [ms] { return std::chrono::system_clock::time_point(std::chrono::milliseconds(ms)); };
  }

  // Two leads, both run candidates: one never checked (fresh), one that posted long ago.
  void serve_run_order(Reply leads = Reply::json(200, R"({"leads":[)" + lead("a") + "," + lead("b") + "]}")) {
    // Serves the three requests a run-order snapshot makes: leads, candidates and tags. Only the
    // leads reply can be replaced, which lets a test hold it or refuse it. Lead "b" posted one
    // millisecond after the epoch, so it counts as dormant, and the tiers come out as one fresh
    // and one dormant.
    fake().route("GET", "/v1/orgs/o1/leads/all", std::move(leads));
    fake().route("GET", "/v1/orgs/o1/runs/candidates",
                 Reply::json(200, R"({"leads":[{"leadId":"a","lookedUp":false,"high":0,"medium":0,"tags":[]},)"
                                  R"({"leadId":"b","postedAt":1,"checkedAt":2,"lookedUp":true,"high":0,"medium":0,"tags":[]}]})"));
    fake().route("GET", "/v1/orgs/o1/tags", Reply::json(200, R"({"tags":[]})"));
  }
  static std::string lead(const std::string& id) {
    return R"({"id":")" + id + R"(","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/)" + id +
           R"(","createdAt":1})";
  }
  // The argument is spliced in straight after the standings, so it must be empty or begin with a
  // comma to keep the JSON valid.
  static Reply facts(std::string more = R"(,"stageMoves":[{"fromStage":null,"toStage":"warm","leads":2}])") {
    return Reply::json(200, R"({"collected":[],"standings":[])" + more + "}");
  }

  core::Result<core::analytics::Analytics> analytics(std::uint32_t days) {
    return testing::run_task(app().executor(), state()->service<state::Analytics>().analytics(days));
  }
  core::Result<core::coverage::BudgetCoverage> coverage(std::uint32_t days) {
    return testing::run_task(app().executor(), state()->service<state::Analytics>().coverage(days));
  }
  // Answers the first match in the order the fake lists its requests, or an empty string when none
  // matches. A test that calls the same path repeatedly must therefore forget the earlier requests
  // first, or it would compare an old target.
  std::string last_target(const std::string& path) const {
    for (const auto& r : const_cast<AnalyticsTest*>(this)->fake().requests())
      if (r.target.starts_with(path)) return r.target;
    return "";
  }

 private:
  analytics::Clock saved_;
};

TEST_F(AnalyticsTest, asks_from_the_local_midnight_of_the_windows_first_day) {
  struct Case {
    const char* zone;
    std::int64_t now;
    std::uint32_t days;
    std::int64_t since;
    const char* first;
    const char* last;
  };
  // Thirty days ending on 21 October begin on 22 September: nine days of September and twenty-one
  // of October. Kathmandu is at +5:45, so its midnight falls at 18:15 UTC the day before; St
  // John's is at -2:30 in October, so its midnight falls at 02:30 UTC the same day. Such offsets
  // catch arithmetic done in whole hours.
  const Case cases[] = {
      {"UTC", utc_ms(2026, 10, 21, 15h), 0, utc_ms(2026, 10, 21), "2026-10-21", "2026-10-21"},
      {"UTC", utc_ms(2026, 10, 21, 15h), 1, utc_ms(2026, 10, 21), "2026-10-21", "2026-10-21"},
      {"UTC", utc_ms(2026, 10, 21, 15h), 30, utc_ms(2026, 9, 22), "2026-09-22", "2026-10-21"},
      // Berlin is at +2 on 22 September; 23:30 UTC on the 20th is already the 21st there.
      {"Europe/Berlin", utc_ms(2026, 10, 20, 23h + 30min), 30, utc_ms(2026, 9, 21, 22h), "2026-09-22", "2026-10-21"},
      {"Asia/Kathmandu", utc_ms(2026, 10, 21, 15h), 1, utc_ms(2026, 10, 20, 18h + 15min), "2026-10-21", "2026-10-21"},
      {"America/St_Johns", utc_ms(2026, 10, 21, 15h), 2, utc_ms(2026, 10, 20, 2h + 30min), "2026-10-20", "2026-10-21"},
  };
  serve_run_order();
  fake().route("GET", engagement_path, facts());
  fake().route("GET", coverage_path, Reply::json(200, R"({"runBudgetCents":35,"runs":[],"checks":[]})"));
  for (const auto& c : cases) {
    at(c.zone, c.now);
    // Without this, last_target would find the first case's request again in each later case.
    fake().forget_requests();
    auto answer = analytics(c.days);
    ASSERT_TRUE(answer.ok()) << answer.error().message;
    EXPECT_EQ(last_target(engagement_path), std::string(engagement_path) + "?since=" + std::to_string(c.since))
        << c.zone << " " << c.days;
    // Stops the test here when there are no days, because front() and back() on an empty vector
    // are undefined.
    ASSERT_FALSE(answer->days.empty());
    EXPECT_EQ(answer->days.front().date, c.first) << c.zone << " " << c.days;
    EXPECT_EQ(answer->days.back().date, c.last) << c.zone << " " << c.days;
    EXPECT_EQ(answer->days.size(), std::max(c.days, 1u)) << c.zone;
    ASSERT_TRUE(coverage(c.days).ok());
    EXPECT_EQ(last_target(coverage_path), std::string(coverage_path) + "?since=" + std::to_string(c.since))
        << c.zone << " " << c.days;
  }
}

TEST_F(AnalyticsTest, adds_the_tiers_of_the_run_order_and_the_servers_stage_flow) {
  serve_run_order();
  fake().route("GET", engagement_path,
               facts(R"(,"stageMoves":[{"toStage":"new","leads":3},{"fromStage":"warm","toStage":"cold","leads":1}])"));
  auto answer = analytics(30);
  ASSERT_TRUE(answer.ok()) << answer.error().message;
  // The order is fresh, active, quiet, dormant: lead "a" is the first and lead "b" the last.
  EXPECT_EQ(answer->tiers, (core::priority::Tiers{1, 0, 0, 1}));
  using core::stages::stage::Stage;
  EXPECT_EQ(answer->stage_moves, (std::vector<core::analytics::StageMoveCount>{{std::nullopt, Stage::new_, 3},
                                                                              {Stage::warm, Stage::cold, 1}}));
  // With no standings the list still holds the current week, at zero. It is dated 18 October, the
  // Sunday before Wednesday the 21st.
  EXPECT_EQ(answer->leads.weeks, (std::vector<core::analytics::Week>{{"2026-10-18", 0, 0}}));

  // An answer without stageMoves is accepted and gives an empty list, unlike one without
  // standings, which fails.
  fake().route("GET", engagement_path, facts(""));
  auto without = analytics(30);
  ASSERT_TRUE(without.ok()) << without.error().message;
  EXPECT_TRUE(without->stage_moves.empty());
}

TEST_F(AnalyticsTest, fetches_the_facts_and_the_run_order_at_once) {
  Reply held_leads = Reply::json(200, R"({"leads":[]})");
  held_leads.hold = "all";
  serve_run_order(held_leads);
  Reply held_facts = facts();
  held_facts.hold = "all";
  fake().route("GET", engagement_path, held_facts);
  // Spawned with a future instead of going through run_task, because this thread has to go on to
  // release the replies the coroutine is waiting for.
  auto answer =
      asio::co_spawn(app().executor(), testing::as_optional(state()->service<state::Analytics>().analytics(7)),
                     asio::use_future);
  // The facts and the snapshot's three requests are all under way before any is answered.
  ASSERT_TRUE(fake().wait_for_holding(2));
  // Only the leads and the engagement replies are held, hence the two awaited above. Fetched one
  // after the other, the second request would never arrive while the first was held, and that wait
  // would fail.
  fake().release("all");
  auto done = *answer.get();
  ASSERT_TRUE(done.ok()) << done.error().message;
  EXPECT_EQ(done->days.size(), 7u);
}

TEST_F(AnalyticsTest, fails_whole_with_the_first_failure) {
  struct Case {
    const char* name;
    Reply leads;
    Reply engagement;
    const char* sentence;
  };
  // Held through the whole loop, so the first case can finish only if the run order's failure ends
  // the wait for the facts.
  Reply never = facts();
  never.hold = "never";
  // The run order's failure comes first: a snapshot that an earlier case abandoned may still be
  // built and kept meanwhile, and would answer in its place.
  const Case cases[] = {
      {"the run order fails while the facts wait", Reply::refusal(400, "The leads are not ready."), never,
       "The leads are not ready."},
      {"no standings", Reply::json(200, R"({"leads":[]})"), Reply::json(200, R"({"collected":[]})"),
       "the server answered 200 OK in an unexpected shape"},
      {"a collected activity without its flags", Reply::json(200, R"({"leads":[]})"),
       Reply::json(200, R"({"collected":[{"at":1}],"standings":[]})"), "the server answered 200 OK in an unexpected shape"},
      {"the facts are refused", Reply::json(200, R"({"leads":[]})"), Reply::refusal(400, "Ask an admin first."),
       "Ask an admin first."},
  };
  for (const auto& c : cases) {
    // A snapshot kept from an earlier case would answer without asking for the leads, and this
    // case's leads reply would go unused.
    state()->run_order.clear();
    serve_run_order(c.leads);
    fake().route("GET", engagement_path, c.engagement);
    auto answer = analytics(30);
    ASSERT_FALSE(answer.ok()) << c.name;
    EXPECT_EQ(answer.error().message, c.sentence) << c.name;
  }
  fake().release("never");
}

TEST_F(AnalyticsTest, measures_the_coverage_and_passes_the_stages_on) {
  // A check costs $0.00105 here. The 500 fresh leads take $0.525 of the dollar, and the remaining
  // $0.475 pays for 452 whole checks of active leads, the tier at index 1.
  fake().route("GET", coverage_path,
               Reply::json(200, std::string(budget_of_a_dollar) + R"(,"stages":[{"stage":"warm","leads":4,"checked":2}]})"));
  auto answer = coverage(30);
  ASSERT_TRUE(answer.ok()) << answer.error().message;
  EXPECT_EQ(answer->budget_usd, 1.0);
  ASSERT_EQ(answer->costs.size(), 4u);
  EXPECT_EQ(answer->costs[1].covered, 452u);
  ASSERT_EQ(answer->stages.size(), 1u);
  EXPECT_EQ(answer->stages[0].leads, 4u);

  // The checks are missing, and the whole answer is refused rather than measured as if there were
  // none.
  fake().route("GET", coverage_path, Reply::json(200, R"({"runBudgetCents":100,"runs":[]})"));
  auto refused = coverage(30);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "the server answered 200 OK in an unexpected shape");
}

TEST_F(AnalyticsTest, sends_nothing_when_signed_out) {
  ASSERT_TRUE(state()->cloud->forget_session().ok());
  // Drops what was recorded so far, so the final check sees only what these two calls send. Both
  // take the scope first and end there when it fails.
  fake().forget_requests();
  auto answer = analytics(30);
  auto covered = coverage(30);
  ASSERT_FALSE(answer.ok());
  ASSERT_FALSE(covered.ok());
  EXPECT_EQ(answer.error().message, "You're signed out. Sign in again.");
  EXPECT_EQ(covered.error().message, "You're signed out. Sign in again.");
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(AnalyticsTest, answer_the_page_through_the_dispatch_and_refuse_a_bad_days_before_any_request) {
  serve_run_order();
  // The activity is marked both engaged and scheduled, and the expected row counts it as engaged
  // alone.
  fake().route("GET", engagement_path,
               Reply::json(200, R"({"collected":[{"at":)" + std::to_string(utc_ms(2026, 10, 21, 9h)) +
                                    R"(,"proposal":"written","commented":false,"engaged":true,"scheduled":true,"settled":false}],)"
                                    R"("standings":[],"stageMoves":[{"toStage":"warm","leads":2}]})"));
  fake().route("GET", coverage_path,
               Reply::json(200, std::string(budget_of_a_dollar) + "}"));
  fake().forget_requests();

  const auto answer = call("analytics", {{"days", 2}});
  ASSERT_TRUE(answer.ok) << answer.sentence();
  // Comparing the dumped text also pins the names and order of the keys the page receives.
  EXPECT_EQ(answer.value["days"].dump(),
            R"([{"date":"2026-10-20","collected":0,"proposed":0,"commented":0,"engaged":0,"scheduled":0,"skipped":0,)"
            R"("toReview":0,"writing":0,"failed":0},{"date":"2026-10-21","collected":1,"proposed":1,"commented":0,)"
            R"("engaged":1,"scheduled":0,"skipped":0,"toReview":0,"writing":0,"failed":0}])");
  EXPECT_EQ(answer.value["tiers"].dump(), R"({"fresh":1,"active":0,"quiet":0,"dormant":1})");
  EXPECT_EQ(answer.value["stageMoves"].dump(), R"([{"fromStage":null,"toStage":"warm","leads":2}])");

  const auto covered = call("coverage", {{"days", 0}});
  ASSERT_TRUE(covered.ok) << covered.sentence();
  auto active = covered.value["costs"][1];
  EXPECT_NEAR(active["cumulativeUsd"].get<double>(), 1.575, 1e-12);  // dollars are never rounded
  // Checked above with a tolerance, then removed from this copy so the rest can be compared as
  // exact text.
  active.erase("cumulativeUsd");
  EXPECT_EQ(active.dump(), R"({"tier":"active","leads":1000,"checkUsd":0.00105,"covered":452,"coveredPercent":45})");
  EXPECT_EQ(covered.value["stages"].dump(), "[]");
  EXPECT_EQ(last_target(coverage_path), std::string(coverage_path) + "?since=" + std::to_string(utc_ms(2026, 10, 21)));

  fake().forget_requests();
  // No days at all, a negative number, and a number sent as a string.
  for (const auto& args : {nlohmann::ordered_json::object(), nlohmann::ordered_json{{"days", -1}},
                           nlohmann::ordered_json{{"days", "30"}}}) {
    EXPECT_FALSE(call("analytics", args).ok) << args.dump();
    EXPECT_FALSE(call("coverage", args).ok) << args.dump();
  }
  EXPECT_TRUE(fake().requests().empty());
}

}  // namespace
}  // namespace quorvel::state
