#include "core/json/tool.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/json/codec.hpp"

namespace tool_fixture {

namespace json = quorvel::core::json;

struct FindArgs {
  std::string query;
  std::optional<std::uint32_t> limit;
  std::vector<std::string> tags;
  static constexpr auto describe() {
    return json::record<FindArgs>("Finds things.", json::field<&FindArgs::query>("query", "What to look for."),
                                  json::field<&FindArgs::limit>("limit"), json::field<&FindArgs::tags>("tags").or_default())
        .closed();
  }
};
QV_JSON(FindArgs);
QV_JSON_DEFINE(FindArgs)

struct BrowseArgs {
  std::optional<std::string> cursor;
  static constexpr auto describe() {
    return json::record<BrowseArgs>("", json::field<&BrowseArgs::cursor>("cursor")).closed();
  }
};
QV_JSON(BrowseArgs);
QV_JSON_DEFINE(BrowseArgs)

}  // namespace tool_fixture

namespace {

namespace json = quorvel::core::json;
using tool_fixture::BrowseArgs;
using tool_fixture::FindArgs;

std::string refusal(const json::Value* arguments) {
  auto r = json::read_arguments<FindArgs>(arguments);
  return r ? "ok" : r.error().message;
}

TEST(ToolArguments, refuses_with_the_deserialize_prefix_and_one_reason) {
  struct Row {
    const char* arguments;
    const char* reason;
  };
  for (auto [arguments, reason] : {
           Row{R"({})", "failed to deserialize parameters: missing field `query`"},
           Row{R"({"query": 5})", "failed to deserialize parameters: invalid type: integer `5`, expected a string"},
           Row{R"({"query": "a", "limit": "10"})",
               R"(failed to deserialize parameters: invalid type: string "10", expected u32)"},
           Row{R"({"query": "a", "tags": null})",
               "failed to deserialize parameters: invalid type: null, expected a sequence"},
           Row{R"({"Query": "a", "x": 1})",
               "failed to deserialize parameters: unknown field `Query`, expected one of `query`, `limit`, `tags`"},
           Row{R"(["a"])", "failed to deserialize parameters: invalid type: sequence, expected struct FindArgs"},
           Row{R"({"query": "a", "limit": null})", "ok"},
       }) {
    auto value = json::Value::parse(arguments);
    EXPECT_EQ(refusal(&value), reason) << arguments;
  }
  EXPECT_EQ(refusal(nullptr), "failed to deserialize parameters: missing field `query`");
}

TEST(ToolArguments, runs_with_defaults_when_no_arguments_are_given) {
  auto args = json::read_arguments<BrowseArgs>(nullptr);
  ASSERT_TRUE(args);
  EXPECT_FALSE(args->cursor);
  json::Value null_arguments;
  EXPECT_TRUE(json::read_arguments<BrowseArgs>(&null_arguments));
}

TEST(ToolSchemas, list_the_input_schema_without_title_and_share_it) {
  auto first = json::input_schema(json::ops_of<FindArgs>());
  auto again = json::input_schema(json::ops_of<FindArgs>());
  ASSERT_TRUE(first && again);
  EXPECT_EQ(first->get(), again->get());
  const auto& schema = **first;
  EXPECT_EQ(schema["$schema"], json::draft_2020_12);
  EXPECT_EQ(schema["type"], "object");
  EXPECT_EQ(schema["additionalProperties"], false);
  EXPECT_FALSE(schema.contains("title"));
  EXPECT_FALSE(schema.contains("description"));
  EXPECT_EQ(schema["required"], json::Value::array({"query"}));
  EXPECT_EQ(schema["properties"]["query"]["description"], "What to look for.");
  EXPECT_EQ(json::empty_input_schema()->dump(), R"({"type":"object","properties":{}})");
  EXPECT_EQ(json::output_schema(json::ops_of<FindArgs>()), json::output_schema(json::ops_of<FindArgs>()));
}

TEST(ToolResults, carry_the_answer_twice_or_the_sentence_once) {
  json::Value answer = {{"b", 1}, {"a", {1.5, nullptr}}};
  auto result = json::answer_result(answer);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->dump(),
            R"({"content":[{"type":"text","text":"{\"b\":1,\"a\":[1.5,null]}"}],"structuredContent":{"b":1,"a":[1.5,null]},"isError":false})");
  EXPECT_EQ(json::Value::parse((*result)["content"][0]["text"].get<std::string>()), (*result)["structuredContent"]);
  EXPECT_EQ(json::error_result("no such chat").dump(),
            R"({"content":[{"type":"text","text":"no such chat"}],"isError":true})");
  auto broken = json::answer_result(json::Value{{"text", "\xff"}});
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().message.rfind("Failed to serialize structured content: ", 0), 0u);
}

TEST(ToolResults, a_record_carries_the_text_its_value_writes_and_is_refused_as_its_value_is) {
  const auto value_of = [](const FindArgs& answer) {
    json::Value value;
    json::ops_of<FindArgs>().write(&answer, value);
    return value;
  };
  for (const FindArgs& answer : {FindArgs{"caf\u00e9 \"quoted\"\n", 5, {"a", "b"}}, FindArgs{"", std::nullopt, {}}}) {
    auto result = json::record_result(json::ops_of<FindArgs>(), &answer);
    ASSERT_TRUE(result);
    auto expected = json::answer_result(value_of(answer));
    ASSERT_TRUE(expected);
    EXPECT_EQ(result->dump(), expected->dump());
  }
  const FindArgs broken{"\xff", std::nullopt, {"fine"}};
  auto refused = json::record_result(json::ops_of<FindArgs>(), &broken);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, json::answer_result(value_of(broken)).error().message);
  EXPECT_EQ(refused.error().message.rfind("Failed to serialize structured content: ", 0), 0u);
}

}  // namespace
