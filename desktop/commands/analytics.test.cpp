/*
 * Runs report commands through the harness against a fake API and checks both sides: the request
 * that went out, and the JSON or sentence that came back. The fixture replaces the shared
 * analytics clock, so "now" and the zone are fixed and each period can be worked out by hand. A
 * test opens a signed-in session with start, sets the clock with at where dates matter, routes a
 * canned reply and makes the call. Routing the same path again replaces the reply, which lets one
 * test go through several answers.
 */
#include "commands/all.hpp"

#include <filesystem>

#include <date/tz.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "analytics/calendar.hpp"
#include "transport/cloud.hpp"
#include "support/app_harness.hpp"
#include "support/fake_api.hpp"

namespace quorvel::commands {
namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;
using testing::Recorded;
using testing::Reply;

// The target includes the query string, so comparing these texts checks the parameters and their
// order too.
std::vector<std::string> targets(const std::vector<Recorded>& requests) {
  std::vector<std::string> out;
  for (const auto& r : requests) out.push_back(r.method + " " + r.target);
  return out;
}

// Milliseconds since 1970 for a UTC date plus a time of day. Adding milliseconds to the day sets
// the unit of the sum, so count() needs no conversion; hours and minutes convert on the way in.
std::int64_t utc_ms(int y, unsigned m, unsigned d, std::chrono::milliseconds time = 0ms) {
  return (date::sys_days{date::year{y} / m / d} + time).time_since_epoch().count();
}

// Expected wherever the status is 200 but the body doesn't fit: a key missing, doubled or too
// many, or a value of the wrong type.
constexpr const char* unexpected = "the server answered 200 OK in an unexpected shape";
constexpr const char* no_costs = R"({"charges":[],"posted":[],"responded":[]})";
constexpr const char* no_usage = R"({"runBudgetCents":100,"runs":[],"researches":[],"lookups":[]})";

// The reports count by the calendar's clock and zone, which each test sets; never TZ.
class ReportsTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  // The clock is one object shared by the process. TearDown also runs after a failed ASSERT, so a
  // set zone or time doesn't reach the next test.
  void SetUp() override { saved_ = analytics::clock(); }
  void TearDown() override { analytics::clock() = saved_; }

  static void at(const char* zone, std::int64_t ms) {
    analytics::clock().zone = date::locate_zone(zone);
    // `ms` is captured by value because the function outlives this call.
    analytics::clock().now = [ms] { return std::chrono::system_clock::time_point(std::chrono::milliseconds(ms)); };
  }

  // Hides the harness's own start and signs in to organisation o1, which is why the routes below
  // contain o1. A test that needs no session names AppHarness::start.
  void start() { AppHarness::start(R"({"token":"t","org":"o1"})"); }

  // The one request of a call, as "METHOD target".
  std::string only_request() {
    const auto sent = targets(fake().requests());
    // Without this, the second case of a loop would also see the first one's request.
    fake().forget_requests();
    // Any count but one becomes a text such as "requests: 2", which fails the comparison and shows
    // the count.
    return sent.size() == 1 ? sent[0] : "requests: " + std::to_string(sent.size());
  }

 private:
  analytics::Clock saved_;
};

TEST_F(ReportsTest, refuse_every_report_without_a_session_before_any_request) {
  AppHarness::start(std::nullopt);
  // The arguments are well formed, so the refusal comes from the missing session and not from
  // reading them.
  const std::pair<const char*, json> calls[] = {
      {"costs", json::object()},
      {"usage", {{"days", 30}}},
      {"content_insights", {{"span", {1, 2}}}},
      {"channel_stats", {{"channel", "c1"}}},
      {"publication_metrics", {{"id", "p1"}}},
  };
  for (const auto& [name, args] : calls) EXPECT_EQ(call(name, args).sentence(), "You're signed out. Sign in again.") << name;
  EXPECT_TRUE(fake().requests().empty());
}

// 15 January 2026, noon UTC: the twelve months back reach further than 30 days or twelve weeks, to
// 1 February 2025, whose local midnight is sent with the offset in force now.
TEST_F(ReportsTest, costs_ask_from_the_earliest_window_with_the_offset_now) {
  struct Case {
    const char* zone;
    std::int64_t since;
    const char* offset;
  };
  // The offset is in minutes east of UTC. Berlin is at +60, so its midnight of 1 February is 23:00
  // UTC on 31 January; Kathmandu at +345 gives 18:15 UTC; St John's at -210 gives 03:30 UTC on 1
  // February itself.
  const Case cases[] = {
      {"UTC", utc_ms(2025, 2, 1), "0"},
      {"Europe/Berlin", utc_ms(2025, 1, 31, 23h), "60"},
      {"Asia/Kathmandu", utc_ms(2025, 1, 31, 18h + 15min), "345"},
      {"America/St_Johns", utc_ms(2025, 2, 1, 3h + 30min), "-210"},
  };
  start();
  fake().route("GET", "/v1/orgs/o1/analytics/costs", Reply::json(200, no_costs));
  for (const auto& c : cases) {
    // Only the clock changes between cases; the session and the route stay.
    at(c.zone, utc_ms(2026, 1, 15, 12h));
    auto answer = call("costs");
    ASSERT_TRUE(answer.ok) << answer.sentence();
    EXPECT_EQ(answer.value.dump(), R"({"days":[],"weeks":[],"months":[]})");
    EXPECT_EQ(only_request(), "GET /v1/orgs/o1/analytics/costs?since=" + std::to_string(c.since) + "&offset=" + c.offset)
        << c.zone;
  }
}

TEST_F(ReportsTest, costs_group_the_facts_by_local_period_and_skip_days_that_do_not_read) {
  start();
  at("Europe/Berlin", utc_ms(2026, 1, 15, 12h));
  // Three entries drop out for their day: 30 February doesn't exist, "someday" is no date, and
  // "2026-1-15" lacks the padded month. What remains is one charge of 0.02 and one posted entry,
  // both for l1.
  fake().route("GET", "/v1/orgs/o1/analytics/costs", Reply::json(200, R"({
      "charges": [{"leadId": "l1", "day": "2026-01-15", "usd": 0.02, "checks": 1, "runId": "r1"},
                  {"leadId": "l2", "day": "2026-02-30", "usd": 5, "checks": 1},
                  {"leadId": "l3", "day": "someday", "usd": 7, "checks": 1}],
      "posted": [{"leadId": "l1", "day": "2026-01-15", "count": 2}, {"leadId": "l9", "day": "2026-1-15", "count": 1}],
      "responded": [], "since": 0})"));
  auto answer = call("costs");
  ASSERT_TRUE(answer.ok) << answer.sentence();
  // One charge falls into one day, one week and one month, so the three lists share these figures.
  // Active is 1, which gives 0.02 / 1; responded is 0, so that ratio is null instead of a division
  // by zero. The week starts on Sunday, 11 January.
  const std::string period = R"("spentUsd":0.02,"checked":1,"active":1,"responded":0,"perActiveUsd":0.02,)"
                             R"("perRespondedUsd":null,"silentUsd":0.0})";
  EXPECT_EQ(answer.value.dump(), R"({"days":[{"start":"2026-01-15",)" + period + R"(],"weeks":[{"start":"2026-01-11",)" +
                                     period + R"(],"months":[{"start":"2026-01-01",)" + period + "]}");

  // Unlike an unreadable day, which costs one entry, a wrong shape refuses the whole answer:
  // `responded` missing, `usd` as a text, `checks` missing, `charges` given twice.
  for (const char* shape : {R"({"charges":[],"posted":[]})",
                            R"({"charges":[{"leadId":"l1","day":"2026-01-15","usd":"0.02","checks":1}],"posted":[],"responded":[]})",
                            R"({"charges":[{"leadId":"l1","day":"2026-01-15","usd":0.02}],"posted":[],"responded":[]})",
                            R"({"charges":[],"charges":[],"posted":[],"responded":[]})"}) {
    fake().route("GET", "/v1/orgs/o1/analytics/costs", Reply::json(200, shape));
    EXPECT_EQ(call("costs").sentence(), unexpected) << shape;
  }
}

TEST_F(ReportsTest, usage_lists_every_day_of_the_window_from_its_local_midnight) {
  struct Case {
    std::uint32_t days;
    std::size_t listed;
    const char* first;
    std::int64_t since;
  };
  // Kathmandu, 21 October 2026 at 00:30 local time (18:45 UTC the day before).
  const Case cases[] = {
      {0, 1, "2026-10-21", utc_ms(2026, 10, 20, 18h + 15min)},
      {1, 1, "2026-10-21", utc_ms(2026, 10, 20, 18h + 15min)},
      {30, 30, "2026-09-22", utc_ms(2026, 9, 21, 18h + 15min)},
  };
  start();
  at("Asia/Kathmandu", utc_ms(2026, 10, 20, 18h + 45min));
  fake().route("GET", "/v1/orgs/o1/analytics/usage", Reply::json(200, no_usage));
  for (const auto& c : cases) {
    auto answer = call("usage", {{"days", c.days}});
    ASSERT_TRUE(answer.ok) << answer.sentence();
    EXPECT_EQ(only_request(), "GET /v1/orgs/o1/analytics/usage?since=" + std::to_string(c.since)) << c.days;
    const auto& research = answer.value["research"];
    const auto& lookups = answer.value["lookups"];
    ASSERT_EQ(research.size(), c.listed);
    ASSERT_EQ(lookups.size(), c.listed);
    EXPECT_EQ(research.front()["date"], c.first);
    EXPECT_EQ(research.back()["date"], "2026-10-21");
    // Both lists hold the same days at the same index.
    for (std::size_t i = 0; i < c.listed; ++i) EXPECT_EQ(lookups[i]["date"], research[i]["date"]);
    // A day without facts is still listed, with zeros.
    EXPECT_EQ(research.back().dump(), R"({"date":"2026-10-21","researches":0,"returned":0,"costUsd":0.0})");
    EXPECT_EQ(lookups.back().dump(), R"({"date":"2026-10-21","lookups":0,"costUsd":0.0})");
  }
}

TEST_F(ReportsTest, usage_sums_research_and_lookups_by_local_day) {
  start();
  // Berlin, 21 October 2026 at 12:00 (+02); the window of two days starts on the 20th, at 22:00 UTC the 19th.
  at("Europe/Berlin", utc_ms(2026, 10, 21, 10h));
  const std::int64_t first_midnight = utc_ms(2026, 10, 19, 22h);
  // `cost` is a piece of JSON with its own trailing comma, or empty, so that the key can hold a
  // number, hold null or be absent.
  auto research = [](const char* url, const char* cost, std::int64_t at) {
    return std::string(R"({"profileUrl":")") + url + R"(","details":true,"posts":5,"comments":0,"returned":3,)" + cost +
           R"("createdAt":)" + std::to_string(at) + "}";
  };
  auto lookup = [](double cost, std::int64_t at) {
    return R"({"linkedinUrl":"https://www.linkedin.com/company/acme","costUsd":)" + json(cost).dump() +
           R"(,"createdAt":)" + std::to_string(at) + "}";
  };
  // On the 20th the two entries for "a" both count: 2 researches, 3 + 3 = 6 returned, and 0.25
  // with the null adding nothing. On the 21st only "c" counts. "b" misses the window by one
  // millisecond, and "d" falls exactly on the next local midnight, which belongs to the 22nd.
  const std::string facts =
      R"({"runBudgetCents":250,"runs":[{"runId":"r1","startedAt":7,"spentUsd":1.5,"tiers":[]}],"researches":[)" +
      research("a", R"("costUsd":0.25,)", first_midnight) + "," +             // the first instant of the 20th
      research("a", R"("costUsd":null,)", first_midnight + 3'600'000) + "," +  // the same profile again
      research("b", "", first_midnight - 1) + "," +                            // the 19th: before the window
      research("c", R"("costUsd":1,)", utc_ms(2026, 10, 21, 21h + 59min)) + "," +  // 23:59 on the 21st
      research("d", R"("costUsd":1,)", utc_ms(2026, 10, 21, 22h)) +            // the 22nd: after today
      R"(],"lookups":[)" + lookup(0.5, utc_ms(2026, 10, 21, 9h)) + "," + lookup(0.25, utc_ms(2026, 10, 21, 9h)) + "]}";
  fake().route("GET", "/v1/orgs/o1/analytics/usage", Reply::json(200, facts));
  auto answer = call("usage", {{"days", 2}});
  ASSERT_TRUE(answer.ok) << answer.sentence();
  // The budget turns from 250 cents into 2.5 dollars, and the run loses its `tiers`. Two lookups
  // of the same company at the same instant are both counted: 0.5 + 0.25 = 0.75.
  EXPECT_EQ(answer.value.dump(),
            R"({"budgetUsd":2.5,"runs":[{"runId":"r1","startedAt":7,"spentUsd":1.5}],)"
            R"("research":[{"date":"2026-10-20","researches":2,"returned":6,"costUsd":0.25},)"
            R"({"date":"2026-10-21","researches":1,"returned":3,"costUsd":1.0}],)"
            R"("lookups":[{"date":"2026-10-20","lookups":0,"costUsd":0.0},{"date":"2026-10-21","lookups":2,"costUsd":0.75}]})");

  // `costUsd` may be absent, but `createdAt` may not: without it an entry has no day, and the
  // whole answer is refused.
  const std::string without_when = R"({"runBudgetCents":250,"runs":[],"researches":[{"profileUrl":"a","details":true,)"
                                   R"("posts":5,"comments":0,"returned":3}],"lookups":[]})";
  fake().route("GET", "/v1/orgs/o1/analytics/usage", Reply::json(200, without_when));
  EXPECT_EQ(call("usage", {{"days", 2}}).sentence(), unexpected);
}

constexpr const char* empty_insights =
    R"({"after":-5,"before":9,"publications":0,"posts":0,"weeks":[{"start":"2026-10-19","posts":0,"impressions":0,"interactions":0}],)"
    R"("bestTimes":[],"whatWorks":{"formats":[],"tags":[],"lengths":[],"sources":[]},"top":{"byInteractions":[],"byRate":[]}})";

TEST_F(ReportsTest, content_insights_send_the_span_as_given_and_pass_the_answer_on) {
  start();
  fake().route("GET", "/v1/orgs/o1/insights", Reply::json(200, empty_insights));
  // A span is read from an object or from a pair. The reversed pair goes out as it is, neither
  // sorted nor refused.
  const std::pair<json, const char*> spans[] = {
      {json{{"after", -5}, {"before", 9}}, "after=-5&before=9"},
      {json::array({-5, 9}), "after=-5&before=9"},
      {json::array({9, -5}), "after=9&before=-5"},
  };
  for (const auto& [span, query] : spans) {
    auto answer = call("content_insights", {{"span", span}});
    ASSERT_TRUE(answer.ok) << answer.sentence();
    EXPECT_EQ(only_request(), std::string("GET /v1/orgs/o1/insights?") + query);
    // The reply has no `rate` for the week; the answer writes the absent figure as null.
    EXPECT_EQ(answer.value["weeks"][0].dump(),
              R"({"start":"2026-10-19","posts":0,"impressions":0,"interactions":0,"rate":null})");
  }
  // Refused in turn: an unknown key, a fraction, a missing `after`, three numbers, and a text.
  for (const json& span : {json{{"after", 1}, {"before", 2}, {"until", 3}}, json{{"after", 1.5}, {"before", 2}},
                           json{{"before", 2}}, json::array({1, 2, 3}), json("1,2")}) {
    auto refused = call("content_insights", {{"span", span}});
    EXPECT_FALSE(refused.ok) << span.dump();
    EXPECT_TRUE(refused.sentence().starts_with("invalid args `span` for command `content_insights`")) << refused.sentence();
  }
  // only_request cleared the earlier records, so an empty list here shows that no refused span
  // reached the server.
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(ReportsTest, content_insights_refuse_an_answer_with_one_key_too_many_and_sign_out_on_401) {
  start();
  json answer = json::parse(empty_insights);
  // The additional key sits one level down, which shows that nested objects are checked as
  // strictly as the outer one.
  answer["whatWorks"]["extra"] = json::array();
  fake().route("GET", "/v1/orgs/o1/insights", Reply::json(200, answer.dump()));
  EXPECT_EQ(call("content_insights", {{"span", {1, 2}}}).sentence(), unexpected);

  fake().route("GET", "/v1/orgs/o1/insights", Reply::refusal(401, "Your session ended."));
  EXPECT_FALSE(call("content_insights", {{"span", {1, 2}}}).ok);
  // A 401 ends the session in memory and also removes its file, so a restart doesn't bring it
  // back.
  EXPECT_FALSE(cloud().signed_in());
  EXPECT_FALSE(std::filesystem::exists(session_path()));
}

TEST_F(ReportsTest, metrics_encode_the_id_and_answer_absent_figures_as_null_keys) {
  start();
  // The slash in the id must go out as %2F, or it would split the path into another segment; the
  // space goes out as %20. The hyphen and the underscore of the next id stay as they are.
  fake().route("GET", "/v1/orgs/o1/channels/mastodon-a%2Fb%20c/stats",
               Reply::json(200, R"({"channel":"mastodon-a","platform":"mastodon","followers":0})"));
  fake().route("GET", "/v1/orgs/o1/publications/g-1_x/metrics",
               Reply::json(200, R"({"id":"g-1_x","posts":[{"channel":"linkedin-1","platform":"linkedin","unmeasured":"plan"}]})"));
  auto stats = call("channel_stats", {{"channel", "mastodon-a/b c"}});
  ASSERT_TRUE(stats.ok) << stats.sentence();
  // Zero followers stay 0, while the absent `totals` and `unmeasured` become null: a measured zero
  // and a missing figure are told apart.
  EXPECT_EQ(stats.value.dump(),
            R"({"channel":"mastodon-a","platform":"mastodon","followers":0,"totals":null,"unmeasured":null})");
  auto metrics = call("publication_metrics", {{"id", "g-1_x"}});
  ASSERT_TRUE(metrics.ok) << metrics.sentence();
  EXPECT_EQ(metrics.value.dump(),
            R"({"id":"g-1_x","posts":[{"channel":"linkedin-1","platform":"linkedin","link":null,"metrics":null,"unmeasured":"plan"}]})");
}

TEST_F(ReportsTest, metrics_say_which_tool_lists_the_ids_when_the_server_has_none) {
  start();
  // A 404 is reworded to name the tool that lists valid ids; the server's own sentence doesn't get
  // through.
  fake().route("GET", "/v1/orgs/o1/channels/c1/stats", Reply::refusal(404, "Channel not found."));
  fake().route("GET", "/v1/orgs/o1/publications/p1/metrics", Reply::refusal(404, "Publication not found."));
  EXPECT_EQ(call("channel_stats", {{"channel", "c1"}}).sentence(), "there is no such channel: list_channels gives the org's");
  EXPECT_EQ(call("publication_metrics", {{"id", "p1"}}).sentence(),
            "there is no such publication: list_publications gives the org's");

  // A `totals` that doesn't fit refuses the whole answer instead of being left out.
  fake().route("GET", "/v1/orgs/o1/channels/c1/stats",
               Reply::json(200, R"({"channel":"c1","platform":"linkedin","totals":{"reach":1,"clicks":2}})"));
  fake().route("GET", "/v1/orgs/o1/publications/p1/metrics", Reply::refusal(409, "Busy."));
  EXPECT_EQ(call("channel_stats", {{"channel", "c1"}}).sentence(), unexpected);
  // A refusal other than the 404 keeps the server's own words.
  EXPECT_EQ(call("publication_metrics", {{"id", "p1"}}).sentence(), "Busy.");
}

}  // namespace
}  // namespace quorvel::commands
