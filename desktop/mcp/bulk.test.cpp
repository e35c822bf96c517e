#include "mcp/bulk.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/router.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"
#include "support/golden.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;

const Router& bulk_router() {
  static const Router router{
      tool("cancel_schedules", "Cancels schedules.", &cancel_schedules),
      tool("archive_activities", "Archives activities.", &archive_activities),
      tool("snooze_activities", "Snoozes activities.", &snooze_activities),
      tool("settle_activities", "Settles activities.", &settle_activities),
  };
  return router;
}

std::vector<std::string> ids_from(int first, int count, const char* prefix = "a") {
  std::vector<std::string> ids;
  for (int i = first; i < first + count; ++i) ids.push_back(prefix + std::to_string(i));
  return ids;
}

std::string ids_answer(const std::vector<std::string>& ids) { return Json{{"ids", ids}}.dump(); }

class BulkTools : public ::testing::Test, protected testing::AppHarness {
 protected:
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }

  CallResult ask(std::string_view name, Json arguments) {
    Server server = Server::create(state());
    const Route* route = bulk_router().find(name);
    EXPECT_NE(route, nullptr) << name;
    return testing::run_task(state()->executor, route->handler(server, std::move(arguments)));
  }
  // The structured answer of a call that succeeded.
  Json answer(std::string_view name, Json arguments) {
    auto result = ask(name, std::move(arguments));
    EXPECT_TRUE(result.ok()) << result.error().message;
    if (!result) return nullptr;
    EXPECT_EQ(result->value("isError", false), false) << result->dump();
    return (*result)["structuredContent"];
  }
  // The sentence of a call that answered an error result.
  std::string failure(std::string_view name, Json arguments) {
    auto result = ask(name, std::move(arguments));
    EXPECT_TRUE(result.ok()) << result.error().message;
    if (!result) return {};
    EXPECT_EQ(result->value("isError", false), true) << result->dump();
    return (*result)["content"][0]["text"];
  }
  std::vector<Json> bodies() {
    std::vector<Json> out;
    for (const auto& r : fake().requests()) out.push_back(Json::parse(r.body));
    return out;
  }
};

TEST_F(BulkTools, refuse_arguments_that_do_not_read_before_sending_anything) {
  struct Case {
    const char* tool;
    Json arguments;
    const char* message;
  };
  const Case cases[] = {
      {"settle_activities", nullptr, "missing field `activities`"},
      {"cancel_schedules", Json::object(), "missing field `schedules`"},
      {"cancel_schedules", {{"schedules", {{"from", "all"}}}, {"limit", 5}}, "unknown field `limit`, expected `schedules`"},
      {"settle_activities", {{"activities", {{"from", "review"}}}, {"limit", 5}},
       "unknown field `limit`, expected `activities`"},
      {"cancel_schedules", {{"schedules", "all"}}, "invalid type: string \"all\", expected internally tagged enum Schedules"},
      {"archive_activities", {{"activities", nullptr}}, "invalid type: null, expected internally tagged enum Activities"},
      {"snooze_activities", {{"activities", Json::array()}},
       "invalid type: sequence, expected internally tagged enum Activities"},
      {"cancel_schedules", {{"schedules", {{"scheduleIds", {"s1"}}}}}, "missing field `from`"},
      {"cancel_schedules", {{"schedules", {{"from", 1}}}}, "invalid type: integer `1`, expected variant identifier"},
      {"cancel_schedules", {{"schedules", {{"from", "IDS"}}}}, "unknown variant `IDS`, expected `ids` or `all`"},
      {"settle_activities", {{"activities", {{"from", "any"}}}}, "unknown variant `any`, expected `ids` or `review`"},
      {"cancel_schedules", {{"schedules", {{"from", "ids"}}}}, "missing field `scheduleIds`"},
      {"settle_activities", {{"activities", {{"from", "ids"}}}}, "missing field `activityIds`"},
      {"cancel_schedules", {{"schedules", {{"from", "ids"}, {"scheduleIds", "s1"}}}},
       "invalid type: string \"s1\", expected a sequence"},
      {"archive_activities", {{"activities", {{"from", "ids"}, {"activityIds", {5}}}}},
       "invalid type: integer `5`, expected a string"},
      {"settle_activities", {{"activities", {{"from", "review"}, {"importance", "urgent"}}}},
       "unknown variant `urgent`, expected one of `high`, `medium`, `low`"},
  };
  for (const auto& c : cases) {
    auto result = ask(c.tool, c.arguments);
    ASSERT_FALSE(result.ok()) << c.tool << " " << c.arguments.dump();
    EXPECT_EQ(result.error().code, -32602);
    EXPECT_EQ(result.error().message, std::string("failed to deserialize parameters: ") + c.message)
        << c.arguments.dump();
  }
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced().empty());
}

TEST_F(BulkTools, send_each_selection_as_the_server_reads_it_and_count_what_it_reports) {
  fake().route("POST", "/v1/orgs/o1/schedules/cancel", Reply::json(200, R"({"ids":["s1","s2"],"more":1})"));
  fake().route("POST", "/v1/orgs/o1/activities/settle", Reply::json(200, R"({"ids":["a1","a9"]})"));
  fake().route("POST", "/v1/orgs/o1/activities/archive", Reply::json(200, R"({"ids":[]})"));

  // Keys the chosen form does not use are passed over.
  EXPECT_EQ(answer("cancel_schedules", {{"schedules", {{"from", "all"}, {"scheduleIds", {"s7"}}}}}),
            Json::parse(R"({"done":2,"skipped":[]})"));
  // A repeat counts once, an id the server did not report is skipped, one it reported unasked is not counted.
  EXPECT_EQ(answer("settle_activities",
                   {{"activities", {{"from", "ids"}, {"importance", "high"}, {"activityIds", {"a1", "a2", "a1", "a2", "a3"}}}}}),
            Json::parse(R"({"done":1,"skipped":[
              {"id":"a2","reason":"It is not one of your unsettled activities: unknown, another member's, or settled already."},
              {"id":"a3","reason":"It is not one of your unsettled activities: unknown, another member's, or settled already."}]})"));
  EXPECT_EQ(answer("settle_activities", {{"activities", {{"from", "review"}}}}), Json::parse(R"({"done":2,"skipped":[]})"));
  EXPECT_EQ(answer("archive_activities", {{"activities", {{"from", "review"}, {"importance", "medium"}}}}),
            Json::parse(R"({"done":0,"skipped":[]})"));
  EXPECT_EQ(answer("archive_activities", {{"activities", {{"from", "ids"}, {"activityIds", {"a4"}}}}}),
            Json::parse(R"({"done":0,"skipped":[{"id":"a4","reason":"It is not one of your activities in review: )"
                        R"(unknown, another member's, settled, deleted or archived already."}]})"));
  // An empty list selects nothing: no request, yet the topic is announced.
  EXPECT_EQ(answer("cancel_schedules", {{"schedules", {{"from", "ids"}, {"scheduleIds", Json::array()}}}}),
            Json::parse(R"({"done":0,"skipped":[]})"));

  auto sent = fake().requests();
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0].body, R"({"from":"all"})");
  EXPECT_EQ(sent[1].body, R"({"from":"ids","ids":["a1","a2","a1","a2","a3"]})");
  EXPECT_EQ(sent[2].body, R"({"from":"review","importance":null})");
  EXPECT_EQ(sent[3].target, "/v1/orgs/o1/activities/archive");
  EXPECT_EQ(sent[3].body, R"({"from":"review","importance":"medium"})");
  EXPECT_EQ(sent[4].body, R"({"from":"ids","ids":["a4"]})");
  EXPECT_EQ(announced(), (std::vector<std::string>{R"(["schedules"])", R"(["activities"])", R"(["activities"])",
                                                   R"(["activities"])", R"(["activities"])", R"(["schedules"])"}));
}

TEST_F(BulkTools, send_a_thousand_ids_a_request_one_after_another) {
  auto ids = ids_from(0, 2500);
  fake().route("POST", "/v1/orgs/o1/activities/snooze",
               {Reply::json(200, ids_answer(ids_from(0, 1000))), Reply::json(200, ids_answer(ids_from(1000, 1000))),
                Reply::json(200, ids_answer(ids_from(2000, 499)))});
  const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  auto snoozed = answer("snooze_activities", {{"activities", {{"from", "ids"}, {"activityIds", ids}}}});
  EXPECT_EQ(snoozed["done"], 2499);
  EXPECT_EQ(snoozed["skipped"].size(), 1u);
  EXPECT_EQ(snoozed["skipped"][0]["id"], "a2499");
  auto sent = bodies();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0]["ids"], ids_from(0, 1000));
  EXPECT_EQ(sent[1]["ids"], ids_from(1000, 1000));
  EXPECT_EQ(sent[2]["ids"], ids_from(2000, 500));
  for (const auto& body : sent) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : body.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"from", "ids", "until"}));
    ASSERT_TRUE(body["until"].is_number_integer());
    EXPECT_EQ(body["until"], sent[0]["until"]);
  }
  // The start of tomorrow: later than now, and at most a day and a daylight-saving hour away.
  const auto until = sent[0]["until"].get<std::int64_t>();
  EXPECT_GT(until, before);
  EXPECT_LE(until - before, (24 + 1) * 3600 * 1000);
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["activities"])"});
}

TEST_F(BulkTools, a_failed_chunk_ends_the_action_and_announces_only_what_was_applied) {
  fake().route("POST", "/v1/orgs/o1/schedules/cancel",
               {Reply::json(200, ids_answer(ids_from(0, 1000, "s"))), Reply::refusal(400, "not now")});
  EXPECT_EQ(failure("cancel_schedules", {{"schedules", {{"from", "ids"}, {"scheduleIds", ids_from(0, 2500, "s")}}}}),
            "not now");
  EXPECT_EQ(fake().requests().size(), 2u) << "the third chunk is not sent";
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["schedules"])"}) << "the first chunk stays cancelled";

  fake().forget_requests();
  fake().route("POST", "/v1/orgs/o1/activities/archive", Reply::json(200, R"({"id":[]})"));
  EXPECT_EQ(failure("archive_activities", {{"activities", {{"from", "review"}}}}),
            "the server answered 200 OK in an unexpected shape");
  EXPECT_EQ(announced().size(), 1u) << "nothing applied, nothing announced";

  fake().route("POST", "/v1/orgs/o1/activities/settle", Reply::refusal(401, "expired"));
  EXPECT_EQ(failure("settle_activities", {{"activities", {{"from", "review"}}}}), "expired");
  fake().forget_requests();
  EXPECT_EQ(failure("settle_activities", {{"activities", {{"from", "review"}}}}), "You're signed out. Sign in again.");
  EXPECT_TRUE(fake().requests().empty()) << "the session was forgotten";
  EXPECT_EQ(announced().size(), 1u);
}

TEST_F(BulkTools, publish_their_schemas) {
  Json all = Json::object();
  for (const auto& route : bulk_router().routes())
    all[route.tool.name] = {{"input", *route.tool.input_schema}, {"output", *route.tool.output_schema}};
  testing::expect_golden("desktop/golden/mcp.bulk_schemas.json", all.dump(2) + "\n");
  const auto& settle = all["settle_activities"];
  EXPECT_EQ(settle["input"]["additionalProperties"], false);
  EXPECT_FALSE(settle["input"]["$defs"]["Activities"]["oneOf"][0].contains("additionalProperties"));
  EXPECT_FALSE(settle["output"].contains("title"));
  EXPECT_FALSE(settle["output"].contains("description"));
}

}  // namespace
}  // namespace quorvel::mcp
