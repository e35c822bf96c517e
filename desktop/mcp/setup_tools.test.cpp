/*
 * Tests the assistant's tools in two ways: it reads the catalogue from main_tool_routes() without
 * calling anything, then calls tools through general_router against a fake API. The call tests
 * share the SetupToolCalls fixture, which pins the analytics clock and starts the harness with org
 * "o", so the expected paths run under /v1/orgs/o. A test registers the replies it needs, calls a
 * tool with ask, answer or failure, and compares the requests the fake recorded. targets() empties
 * that record, so each comparison covers only what was sent since the last one.
 */
#include "mcp/main_router.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <date/tz.h>
#include <nlohmann/json.hpp>

#include "analytics/calendar.hpp"
#include "core/json/tool.hpp"
#include "mcp/router.hpp"
#include "support/fake_api.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using testing::Reply;

// The result refers into `routes`, so the caller keeps the vector in a local instead of passing a
// temporary. A missing name throws, which GoogleTest reports as a failure of the test that asked.
const Route& route_named(const std::vector<Route>& routes, std::string_view name) {
  for (const auto& route : routes)
    if (route.tool.name == name) return route;
  throw std::logic_error("no tool " + std::string(name));
}

TEST(SetupTools, list_each_tool_once_with_published_schemas) {
  const auto routes = main_tool_routes();
  std::set<std::string> names;
  for (const auto& route : routes) {
    SCOPED_TRACE(route.tool.name);
    // insert() gives false in `second` for a name already in the set, so a tool listed twice fails
    // here.
    EXPECT_TRUE(names.insert(route.tool.name).second);
    EXPECT_FALSE(route.tool.description.empty());
    const Json& input = *route.tool.input_schema;
    EXPECT_EQ(input["type"], "object");
    EXPECT_FALSE(input.contains("title") || input.contains("description"));
    if (input.contains("properties") && !input["properties"].empty()) {
      EXPECT_EQ(input["additionalProperties"], false);
    }
    if (route.tool.name == "view_activity_media") {
      EXPECT_EQ(route.tool.output_schema, nullptr);
    } else {
      // ASSERT, not EXPECT: the next line dereferences the pointer, so the test has to stop on a
      // null one.
      ASSERT_NE(route.tool.output_schema, nullptr);
      EXPECT_FALSE(route.tool.output_schema->contains("title") || route.tool.output_schema->contains("description"));
    }
  }
}

TEST(SetupTools, share_one_schema_object_between_the_tools_of_one_record) {
  const auto routes = main_tool_routes();
  // These are pointers, so the comparison is of addresses: two equal schemas built separately
  // would fail.
  EXPECT_EQ(route_named(routes, "list_leads").tool.input_schema, route_named(routes, "count_leads").tool.input_schema);
  EXPECT_EQ(route_named(routes, "remove_leads").tool.input_schema,
            route_named(routes, "archive_leads").tool.input_schema);
  EXPECT_EQ(route_named(routes, "get_knowledge").tool.input_schema, route_named(routes, "run_now").tool.input_schema);
}

// analytics::clock() hands out state that outlives a test, so SetUp copies it before changing it
// and TearDown puts the copy back; otherwise the pinned time would leak into later tests.
class SetupToolCalls : public ::testing::Test, protected testing::ToolHarness {
 protected:
  SetupToolCalls() : ToolHarness(&general_router) {}
  void SetUp() override {
    saved_ = analytics::clock();
    analytics::clock().zone = date::locate_zone("UTC");
    // Three in the afternoon rather than midnight, so that a `since` equal to today_ms shows the
    // time was taken back to the start of the day.
    analytics::clock().now = [] { return std::chrono::system_clock::time_point(std::chrono::milliseconds(today_ms + 15 * 3600000)); };
    start(R"({"token":"t","org":"o"})");
  }
  void TearDown() override { analytics::clock() = saved_; }

  // 2026-10-21, midnight in UTC.
  static constexpr std::int64_t today_ms = 1792540800000;
  static constexpr std::int64_t day_ms = 86400000;

  std::vector<std::string> targets() {
    std::vector<std::string> out;
    for (const auto& r : fake().requests()) out.push_back(r.method + " " + r.target);
    fake().forget_requests();
    return out;
  }

 private:
  analytics::Clock saved_;
};

TEST_F(SetupToolCalls, refuse_arguments_their_records_do_not_read_before_sending_anything) {
  struct Case {
    const char* tool;
    Json arguments;
  };
  // Each case pairs a tool with arguments it must turn down. -32602 is JSON-RPC's code for invalid
  // params, so the refusal is about the arguments and not a failed request.
  for (const auto& c : std::vector<Case>{{"update_account", {{"nick", "Maya"}}},
                                         {"list_leads", {{"tiers", {"warm"}}}},
                                         {"set_activity_importance", {{"activityId", "a1"}, {"importance", "urgent"}}},
                                         {"add_tag", {{"name", "Jobs"}}}}) {
    SCOPED_TRACE(c.tool);
    auto result = ask(c.tool, c.arguments);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, -32602);
  }
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(SetupToolCalls, the_run_tools_reach_their_bodies) {
  fake().route("GET", "/v1/orgs/o/runs/r9", Reply::refusal(404, "No such run."));
  EXPECT_EQ(failure("get_run", {{"runId", "r9"}}), "no run with id r9");
  fake().route("GET", "/v1/orgs/o/runs/r1/scrapes", Reply::json(200, R"({"scrapes":[],"next":null})"));
  // A limit of 0 is raised to 1, as the last expected target shows. The extra parentheses keep the
  // macro from splitting the braced value at its commas.
  EXPECT_EQ(answer("list_run_checks", {{"runId", "r1"}, {"limit", 0}}), (Json{{"scrapes", Json::array()}, {"next", nullptr}}));
  auto asked = targets();
  // Compared as sets, so the order in which the requests were sent is left open.
  EXPECT_EQ(std::set<std::string>(asked.begin(), asked.end()),
            (std::set<std::string>{"GET /v1/orgs/o/runs/r9", "GET /v1/orgs/o/runs/r9/scrapes?limit=100",
                                   "GET /v1/orgs/o/runs/r1/scrapes?limit=1"}));
}

TEST_F(SetupToolCalls, usage_and_coverage_count_days_within_one_and_a_year) {
  fake().route("GET", "/v1/orgs/o/analytics/coverage", Reply::json(200, R"({"runBudgetCents":35,"runs":[],"checks":[]})"));
  fake().route("GET", "/v1/orgs/o/analytics/usage",
               Reply::json(200, R"({"runBudgetCents":35,"runs":[],"researches":[],"lookups":[]})"));
  struct Case {
    Json days;
    std::int64_t since;
    std::size_t research_days;
  };
  for (const char* tool : {"get_usage", "get_coverage"}) {
    const std::string path = std::string("GET /v1/orgs/o/analytics/") + (tool == std::string("get_usage") ? "usage" : "coverage");
    // Today counts as one of the days, so 30 days start 29 days before today's midnight, not 30.
    // Zero is raised to 1, and anything over 365 is cut to 365, which starts 364 days back. The
    // last case is the largest unsigned 32-bit number, which must be cut like 400 and not wrap.
    for (const auto& c : std::vector<Case>{{0, today_ms, 1},
                                           {1, today_ms, 1},
                                           {30, today_ms - 29 * day_ms, 30},
                                           {365, today_ms - 364 * day_ms, 365},
                                           {400, today_ms - 364 * day_ms, 365},
                                           {4294967295u, today_ms - 364 * day_ms, 365}}) {
      SCOPED_TRACE(std::string(tool) + " " + c.days.dump());
      auto answered = answer(tool, {{"days", c.days}});
      EXPECT_EQ(answered["budgetUsd"], 0.35);
      if (answered.contains("research")) {
        EXPECT_EQ(answered["research"].size(), c.research_days);
      }
      EXPECT_EQ(targets(), std::vector<std::string>{path + "?since=" + std::to_string(c.since)});
    }
    // Only out-of-range counts from zero up are adjusted: a missing `days`, a negative one and an
    // unknown key beside a good one are refused.
    for (const Json& wrong : {Json::object(), Json{{"days", -1}}, Json{{"days", 30}, {"window", 30}}}) {
      SCOPED_TRACE(std::string(tool) + " " + wrong.dump());
      auto result = ask(tool, wrong);
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().code, -32602);
    }
  }
  // The loop above drained the record after each answered call, so a request left here could only
  // come from a refused one.
  EXPECT_TRUE(targets().empty());
}

TEST_F(SetupToolCalls, analytics_asks_for_the_facts_of_a_year_at_most) {
  fake().route("GET", "/v1/orgs/o/leads/all", Reply::json(200, R"({"leads":[]})"));
  fake().route("GET", "/v1/orgs/o/runs/candidates", Reply::json(200, R"({"leads":[]})"));
  fake().route("GET", "/v1/orgs/o/tags", Reply::json(200, R"({"tags":[]})"));
  fake().route("GET", "/v1/orgs/o/analytics/engagement", Reply::json(200, R"({"collected":[],"standings":[],"stageMoves":[]})"));
  auto counted = answer("get_analytics", {{"days", 400}});
  EXPECT_EQ(counted["days"].size(), 365u);
  EXPECT_TRUE(counted.contains("stageMoves"));
  bool asked = false;
  // get_analytics sends other requests too, so this picks out the engagement one. `asked` stays
  // false if it was never sent, and its `since` is 364 days back because today is the 365th day.
  for (const auto& target : targets())
    if (target.starts_with("GET /v1/orgs/o/analytics/engagement"))
      asked = target == "GET /v1/orgs/o/analytics/engagement?since=" + std::to_string(today_ms - 364 * day_ms);
  EXPECT_TRUE(asked);
}

}  // namespace
}  // namespace quorvel::mcp
