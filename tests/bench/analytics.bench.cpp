// The analytics report for 365 days over 5,000 standings and 20,000 collected activities: the
// counting alone, and the whole use-case with the facts read from the fake API server's answer
// and the run order built from 5,000 leads, in process.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <date/tz.h>

#include "analytics/calendar.hpp"
#include "analytics/engagement.hpp"
#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "headless_app.hpp"
#include "state/analytics.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace {

using namespace quorvel;
namespace json = core::json;
namespace calendar = quorvel::analytics;

constexpr int days = 365;
// Also the number of leads in the run order and in the fake server's lists.
constexpr int standings = 5'000;
constexpr int activities = 20'000;
constexpr std::int64_t day_ms = 86'400'000;
// 15:00 UTC on Wednesday 21 October 2026.
constexpr std::int64_t now_ms = 1'792'594'800'000;

// Made from the constants and the index alone, with no randomness, so the counting and the whole
// use-case work on equal facts.
core::analytics::EngagementFacts facts() {
  using core::proposals::Status;
  core::analytics::EngagementFacts f;
  const std::int64_t since = now_ms - days * day_ms;
  for (int i = 0; i < activities; ++i) {
    // One activity in five has no proposal; the others take the status values 0 to 3 in turn.
    const std::optional<Status> proposal =
        i % 5 == 0 ? std::nullopt : std::optional<Status>(static_cast<Status>(i % 4));
    // Activities are spread evenly from the window's start, one every 1,576,800 ms, or about 55 a
    // day. The last falls just short of now_ms.
    f.collected.push_back({since + (std::int64_t{i} * days * day_ms) / activities, proposal, i % 7 == 0, i % 11 == 0,
                           i % 13 == 0, i % 3 == 0});
  }
  // Leads added over two years, one in ten removed since.
  for (int i = 0; i < standings; ++i) {
    // Index 0 is the newest, added at now_ms itself; each one after it is 12,614,400 ms older,
    // about three and a half hours.
    const std::int64_t added = now_ms - (std::int64_t{i} * 2 * days * day_ms) / standings;
    f.standings.push_back({added, i % 10 == 0 ? std::optional<std::int64_t>(added + day_ms) : std::nullopt,
                           i % 2 == 0, i % 4 == 0, i % 6 == 0, i % 8 == 0});
  }
  return f;
}

// Pins the shared calendar clock to now_ms, which is 17:00 in Berlin. With the real clock, today
// would move on and the facts would slide out of the counted window. Each benchmark that calls
// this assigns an empty clock again at its end.
void use_the_clock_of_the_facts() {
  calendar::clock().zone = date::locate_zone("Europe/Berlin");
  calendar::clock().now = [] { return std::chrono::system_clock::time_point(std::chrono::milliseconds(now_ms)); };
}

void BM_AnalyticsCounting(benchmark::State& state) {
  use_the_clock_of_the_facts();
  const auto f = facts();
  // The tiers are dealt out in turn, so each of the four gets 1,250 entries.
  std::vector<core::priority::RunOrderEntry> order;
  for (int i = 0; i < standings; ++i)
    order.push_back({"l" + std::to_string(i), {}, {}, core::priority::Tier(i % 4), core::priority::Band::other});
  for (auto _ : state) {
    const auto today = calendar::local_today();
    auto counted_days = calendar::count_days(f.collected, calendar::window_start(days, today), today);
    auto leads = calendar::count_leads(f.standings, today);
    auto tiers = calendar::count_tiers(order);
    benchmark::DoNotOptimize(counted_days);
    benchmark::DoNotOptimize(leads);
    benchmark::DoNotOptimize(tiers);
  }
  calendar::clock() = {};
}
BENCHMARK(BM_AnalyticsCounting)->Unit(benchmark::kMillisecond);

// The application signed in to org o1, with the four answers the use-case reads scripted on the
// fake server.
class AnalyticsBench : public testing::AppHarness {
 public:
  AnalyticsBench() {
    start(R"({"token":"t","org":"o1"})");
    fake().route("GET", "/v1/orgs/o1/analytics/engagement", testing::Reply::json(200, json::write_text(facts())));
    std::string leads = R"({"leads":[)", candidates = R"({"leads":[)";
    // Both lists are written in one pass so that every lead has a candidate with the same id. The
    // comma goes before each entry but the first, and the closing brackets are added when the
    // routes are set.
    for (int i = 0; i < standings; ++i) {
      const auto id = "l" + std::to_string(i);
      if (i) leads += ",", candidates += ",";
      leads += R"({"id":")" + id + R"(","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/)" + id +
               R"(","createdAt":1})";
      candidates += R"({"leadId":")" + id + R"(","lookedUp":true,"high":0,"medium":0,"tags":[]})";
    }
    fake().route("GET", "/v1/orgs/o1/leads/all", testing::Reply::json(200, leads + "]}"));
    fake().route("GET", "/v1/orgs/o1/runs/candidates", testing::Reply::json(200, candidates + "]}"));
    fake().route("GET", "/v1/orgs/o1/tags", testing::Reply::json(200, R"({"tags":[]})"));
  }
  // Runs the use-case to its end on the application's executor and returns its result, so that one
  // call is one whole report.
  core::Result<core::analytics::Analytics> once() {
    return testing::run_task(app().executor(), state()->service<state::Analytics>().analytics(days));
  }
};

// cached: the run-order snapshot stays in its slot; otherwise it is built again for every call.
void BM_AnalyticsUseCase(benchmark::State& state) {
  use_the_clock_of_the_facts();
  AnalyticsBench bench;
  const bool cached = state.range(0) != 0;
  for (auto _ : state) {
    // The clearing is inside the timed loop. No call is made ahead of the loop, so even the cached
    // run may have to build the snapshot in its first pass.
    if (!cached) bench.state()->run_order.clear();
    auto answer = bench.once();
    if (!answer.ok()) state.SkipWithError(answer.error().message.c_str());
    benchmark::DoNotOptimize(answer);
  }
  calendar::clock() = {};
}
BENCHMARK(BM_AnalyticsUseCase)->Arg(0)->Arg(1)->ArgName("snapshot_cached")->Unit(benchmark::kMillisecond);

}  // namespace
