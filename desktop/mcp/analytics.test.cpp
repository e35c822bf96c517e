/*
 * Calls get_costs through the general router against the fake API, with the analytics clock pinned
 * to one moment in UTC so that the current day, week and month are known. The tests feed in
 * charges and check both the request sent and the lists answered. The clock is shared beyond the
 * fixture, so SetUp saves it before changing it and TearDown puts it back.
 */
#include "mcp/analytics.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <date/tz.h>
#include <nlohmann/json.hpp>

#include "analytics/calendar.hpp"
#include "app_state.hpp"
#include "transport/cloud.hpp"
#include "mcp/router.hpp"
#include "support/fake_api.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;

// 2026-10-21, a Wednesday, at 15:00 in UTC.
constexpr std::int64_t today_ms = 1792540800000;
// The first of the month eleven months before: the earliest of the three windows.
constexpr std::int64_t since_ms = 1761955200000;

class CostsTool : public ::testing::Test, protected testing::ToolHarness {
 protected:
  CostsTool() : ToolHarness(&general_router) {}
  void SetUp() override {
    saved_ = analytics::clock();
    analytics::clock().zone = date::locate_zone("UTC");
    // today_ms is the day's midnight; the fifteen hours are added here.
    analytics::clock().now = [] {
      return std::chrono::system_clock::time_point(std::chrono::milliseconds(today_ms + 15 * 3600000));
    };
    start(R"({"token":"t","org":"o"})");
  }
  void TearDown() override { analytics::clock() = saved_; }

 private:
  analytics::Clock saved_;
};

TEST_F(CostsTool, answers_three_empty_lists_before_any_check_was_priced_whatever_the_arguments) {
  fake().route("GET", "/v1/orgs/o/analytics/costs",
               Reply::json(200, R"({"charges":[],"posted":[{"leadId":"l1","day":"2026-10-20","count":2}],"responded":[]})"));
  // A post was collected but nothing was charged, and the periods start from the first priced
  // check, so all three lists stay empty. `days` is accepted and changes neither the answer nor
  // the request.
  for (const Json& arguments : {Json::object(), Json{{"days", 7}}}) {
    SCOPED_TRACE(arguments.dump());
    auto result = ask("get_costs", arguments);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ((*result)["structuredContent"], Json::parse(R"({"days":[],"weeks":[],"months":[]})"));
    EXPECT_EQ((*result)["content"][0]["text"], R"({"days":[],"weeks":[],"months":[]})");
  }
  for (const auto& r : fake().requests())
    EXPECT_EQ(r.target, "/v1/orgs/o/analytics/costs?since=" + std::to_string(since_ms) + "&offset=0");
  // One request for each call: the second answer is not kept from the first.
  EXPECT_EQ(fake().requests().size(), 2u);
}

TEST_F(CostsTool, each_list_ends_with_its_current_period_writing_both_shares_even_when_null) {
  fake().route("GET", "/v1/orgs/o/analytics/costs",
               Reply::json(200, R"({"charges":[{"leadId":"l1","day":"2026-10-21","usd":0.5,"checks":1}],)"
                                R"("posted":[],"responded":[]})"));
  // The half dollar went on one lead that was not active, so all of it is silent. With 0 active
  // and 0 responded there is nothing to divide by, hence the two nulls.
  const Json period = Json::parse(R"({"spentUsd":0.5,"checked":1,"active":0,"responded":0,"perActiveUsd":null,)"
                                  R"("perRespondedUsd":null,"silentUsd":0.5})");
  auto costs = answer("get_costs", Json::object());
  struct Case {
    const char* list;
    const char* start;
  };
  // One check falls in all three periods; the week of Wednesday the 21st starts on Sunday the
  // 18th.
  for (const auto& c : std::vector<Case>{{"days", "2026-10-21"}, {"weeks", "2026-10-18"}, {"months", "2026-10-01"}}) {
    SCOPED_TRACE(c.list);
    ASSERT_EQ(costs[c.list].size(), 1u);
    // ordered_json compares members in order, so `start` goes in first and update() adds the rest
    // after it.
    Json expected = {{"start", c.start}};
    expected.update(period);
    EXPECT_EQ(costs[c.list][0], expected);
  }
}

TEST_F(CostsTool, answers_the_session_sentence_and_no_partial_record) {
  // The session started in SetUp is dropped here, so the call must fail before it asks the API for
  // anything.
  ASSERT_TRUE(state()->cloud->forget_session().ok());
  EXPECT_EQ(failure("get_costs", Json::object()), "You're signed out. Sign in again.");
  EXPECT_TRUE(fake().requests().empty());
}

}  // namespace
}  // namespace quorvel::mcp
