#include "mcp/switches.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/codec.hpp"
#include "runtime/asio.hpp"
#include "runtime/runtime.hpp"
#include "support/async.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;

TEST(SwitchArguments, read_enabled_alone_and_refuse_anything_else) {
  const std::string prefix = "failed to deserialize parameters: ";
  struct Case {
    const char* arguments;  // null: the call carried none
    std::optional<bool> enabled;
    std::string error;      // after the prefix
  };
  // The first fault in the order the keys were written decides the message: with `note` ahead of
  // `enabled` the unknown field is reported, and with `enabled` "on" ahead of `note` the wrong
  // type is. Json is ordered_json, which keeps that order through parsing. Nothing is coerced, so
  // 1 and "true" are refused as plainly as a list.
  const std::vector<Case> cases = {
      {R"({"enabled": false})", false, ""},
      {R"({"enabled": true})", true, ""},
      {nullptr, std::nullopt, "missing field `enabled`"},
      {"{}", std::nullopt, "missing field `enabled`"},
      {R"({"Enabled": true})", std::nullopt, "unknown field `Enabled`, expected `enabled`"},
      {R"({"enabled": true, "note": "x"})", std::nullopt, "unknown field `note`, expected `enabled`"},
      {R"({"note": "x", "enabled": "on"})", std::nullopt, "unknown field `note`, expected `enabled`"},
      {R"({"enabled": "on", "note": "x"})", std::nullopt, "invalid type: string \"on\", expected a boolean"},
      {R"({"enabled": "true"})", std::nullopt, "invalid type: string \"true\", expected a boolean"},
      {R"({"enabled": 1})", std::nullopt, "invalid type: integer `1`, expected a boolean"},
      {R"({"enabled": -2})", std::nullopt, "invalid type: integer `-2`, expected a boolean"},
      {R"({"enabled": 0.5})", std::nullopt, "invalid type: floating point `0.5`, expected a boolean"},
      {R"({"enabled": null})", std::nullopt, "invalid type: null, expected a boolean"},
      {R"({"enabled": [true]})", std::nullopt, "invalid type: sequence, expected a boolean"},
      {R"({"enabled": {}})", std::nullopt, "invalid type: map, expected a boolean"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments ? c.arguments : "no arguments");
    // The optional owns the parsed value while read_switch looks at it through a pointer; left
    // empty, it becomes the null that stands for a call without arguments.
    std::optional<Json> arguments;
    if (c.arguments) arguments = Json::parse(c.arguments);
    auto read = read_switch(arguments ? &*arguments : nullptr);
    if (c.enabled) {
      ASSERT_TRUE(read) << read.error().message;
      EXPECT_EQ(*read, *c.enabled);
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().code, -32602);
      EXPECT_EQ(read.error().message, prefix + c.error);
    }
  }
}

TEST(SwitchArguments, list_one_titled_schema) {
  // Both sides are compared as text, so the order of the keys counts as well as their values.
  EXPECT_EQ(switch_input_schema()->dump(), Json::parse(R"({
    "type": "object", "additionalProperties": false,
    "properties": {"enabled": {"type": "boolean"}}, "required": ["enabled"],
    "title": "CommentsArgs", "$schema": "https://json-schema.org/draft/2020-12/schema"})")
                                                .dump());
}

// Stands in for the server: counts the switches a tool's work was started with.
struct Switched {
  std::vector<bool> values;
};

struct Done {
  std::string message;
  static constexpr auto describe() { return json::record<Done>("", json::field<&Done::message>("message")); }
};
QV_JSON(Done);
QV_JSON_DEFINE(Done)

Task<Done> turn(Switched& server, bool enabled) {
  // Recorded when the coroutine's body runs, so an entry here proves that the work itself was
  // started.
  server.values.push_back(enabled);
  co_return Done{"Saved."};
}

TEST(SwitchTool, starts_its_work_only_with_a_switch_that_reads) {
  runtime::Runtime runtime(1);
  auto route = switch_tool<Switched, Done>("set_auto_react", "Turns reacting on its own on or off.", &turn);
  EXPECT_EQ(route.tool.input_schema, switch_input_schema());
  Switched server;

  auto ok = testing::run_task(runtime.executor(), route.handler(server, Json{{"enabled", false}}));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->as_value()["structuredContent"], Json({{"message", "Saved."}}));
  EXPECT_EQ(server.values, std::vector<bool>{false});

  auto refused = testing::run_task(runtime.executor(), route.handler(server, Json{{"enabled", 1}}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, -32602);
  EXPECT_EQ(refused.error().message, "failed to deserialize parameters: invalid type: integer `1`, expected a boolean");
  // Still the one false from the first call: had the refused 1 been taken for true, the list would
  // now hold false and true.
  EXPECT_EQ(server.values, std::vector<bool>{false});
}

}  // namespace
}  // namespace quorvel::mcp
