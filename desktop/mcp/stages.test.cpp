/*
 * Checks the stage tools from their schemas down to the API requests they cause. The listing tests
 * read the routers without starting the application. The `StageTools` tests start it against a
 * fake API and call tools in three ways: `ask` for the whole reply, `answer` for the structured
 * content of a success, and `failure` for the sentence of a refusal. Many tests then look at the
 * requests sent and the changes announced, and clear the recorded requests in between so that a
 * later check sees just its own.
 */
#include "mcp/stages.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mcp/requests.hpp"
#include "mcp/router.hpp"
#include "support/fake_api.hpp"
#include "support/golden.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;

// Also compared as text with what the tools answer, so the order of the members and the lack of
// spaces matter.
constexpr auto default_rule =
    R"({"warm":{"windowDays":30,"signals":2,"comments":3},"cold":{"comments":5,"silenceDays":45},"inviteDays":30})";

// Takes a Json rather than an int so that a test can put in a fraction, a negative or a number too
// large.
Json rule_with_window(Json days) {
  Json rule = Json::parse(default_rule);
  rule["warm"]["windowDays"] = std::move(days);
  return rule;
}

// Makes distinct profiles, p0 to p(n-1). The address without a scheme and the negative `seenAt`
// are there to show that readings are passed on as given.
Json readings(int n, const char* source = "page") {
  Json out = Json::array();
  for (int i = 0; i < n; ++i)
    out.push_back({{"leadUrl", "linkedin.com/in/p" + std::to_string(i)}, {"state", "invited"}, {"source", source},
                   {"seenAt", -5}});
  return out;
}

// Makes l0 to l(n-1): `ids(100)` ends in l99.
Json ids(int n) {
  Json out = Json::array();
  for (int i = 0; i < n; ++i) out.push_back("l" + std::to_string(i));
  return out;
}

TEST(StageToolListing, is_pinned_with_its_descriptions_and_schemas) {
  Json listed = list_tools(stages_tool_router());
  testing::expect_golden("desktop/golden/mcp.stage_tools.json", listed.dump(2) + "\n");
}

// Goes through the stage router's own routes, so a new tool is looked for in both routers at once;
// only the count must be raised by hand.
TEST(StageToolListing, holds_the_eight_tools_in_the_general_and_the_extension_router) {
  const Router stages = stages_tool_router();
  EXPECT_EQ(stages.size(), 8u);
  for (const Router* router : {&general_router(), &extension_router()})
    for (const auto& route : stages.routes()) EXPECT_NE(router->find(route.tool.name), nullptr) << route.tool.name;
}

// The schemas as the router registered them, before the listing adds `fields`.
Json schema_of(const Router& router, const char* tool, bool input) {
  // An unknown tool gives a null Json. A known one must have the schema asked for, since it is
  // read without a check.
  const Route* route = router.find(tool);
  if (!route) return nullptr;
  return input ? *route->tool.input_schema : *route->tool.output_schema;
}

TEST(StageToolListing, schemas_carry_what_the_assistant_is_told) {
  const Router stages = stages_tool_router();
  // A tool without arguments still has an object schema, with no properties.
  EXPECT_EQ(schema_of(stages, "get_stage_rule", true), Json::parse(R"({"type":"object","properties":{}})"));
  // Both tools read the same argument record.
  EXPECT_EQ(schema_of(stages, "set_lead_marks", true), schema_of(stages, "clear_lead_marks", true));

  const Json stage = schema_of(stages, "get_lead_stage", false);
  const Json& properties = stage["properties"];
  EXPECT_FALSE(properties["stage"].contains("description"));
  EXPECT_FALSE(properties["marks"].contains("description"));
  // The line break inside the description is part of the schema and is kept as it is.
  EXPECT_EQ(properties["connections"]["description"],
            "How the lead stands to each member's LinkedIn account it was read for, the most recently\n"
            "read first; only its owner's counts for its stage.");
  const Json& variants = stage["$defs"]["Reason"]["oneOf"];
  // One variant for each rule that can decide a stage; a new rule changes this count.
  ASSERT_EQ(variants.size(), 11u);
  for (const auto& variant : variants) {
    EXPECT_EQ(variant["additionalProperties"], false) << variant;
    // The tag stands after the variant's own members.
    auto last = variant["properties"].items().begin();
    // Walks to the last member, as the iteration goes forward. This works because ordered_json
    // keeps members in the order they were added; sorted keys would say nothing about where the
    // tag was put.
    for (auto it = variant["properties"].items().begin(); it != variant["properties"].items().end(); ++it) last = it;
    EXPECT_EQ(last.key(), "rule") << variant;
  }
  EXPECT_FALSE(stage["$defs"].contains("WindowCounts"));
  // The second alternative is null, for a move that has no stage before it.
  EXPECT_EQ(stage["$defs"]["StageChange"]["properties"]["fromStage"]["anyOf"][1], Json::parse(R"({"type":"null"})"));

  const Json marks = schema_of(stages, "set_lead_marks", true);
  EXPECT_EQ(marks["required"], Json::parse(R"(["leadIds","mark"])"));
  // The schema says in `minLength` what the reader refuses with "an id is never empty".
  EXPECT_EQ(marks["$defs"]["quorvel_core::ids::LeadId"], Json::parse(R"({"type":"string","minLength":1})"));
  EXPECT_EQ(marks["$defs"]["quorvel_core::stages::mark::Mark"],
            Json::parse(R"({"type":"string","enum":["messaged","converted"]})"));
  const Json reading = schema_of(stages, "record_connections", true);
  EXPECT_EQ(reading["$defs"]["quorvel_core::stages::connection::ConnectionState"]["enum"],
            Json::parse(R"(["connected","invited","not-connected"])"));
  // The limit of 500 is left out of the schema; the tool itself refuses more, with a sentence.
  EXPECT_FALSE(reading["properties"]["readings"].contains("maxItems"));
  const Json cursor = schema_of(stages, "list_leads_to_connect", true);
  // A null default and no `required` list together let the cursor be left out.
  EXPECT_EQ(cursor["properties"]["cursor"]["default"], nullptr);
  EXPECT_FALSE(cursor.contains("required"));
}

class StageTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  StageTools() : ToolHarness(&general_router) {}
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }
};

TEST_F(StageTools, arguments_that_do_not_read_end_the_call_before_any_request) {
  struct Case {
    const char* tool;
    Json arguments;
    const char* says;
  };
  // `says` is a fragment the message must hold. Null arguments read like an empty object, so the
  // first missing field is named. Names of states, sources and marks are matched by case:
  // "Connected" is refused. A number written as a fraction has the wrong type even when it is
  // whole, as 30.0 or 1.7e12. An integer out of range has the right type but a wrong value: -1, or
  // 4294967296, which is one more than 32 unsigned bits hold.
  const Case cases[] = {
      {"get_lead_stage", {{"leadId", ""}}, "an id is never empty"},
      {"get_lead_stage", nullptr, "missing field `leadId`"},
      {"get_lead_stage", {{"leadId", "a"}, {"lead", "b"}}, "unknown field `lead`"},
      {"get_lead_stage", {{"leadId", 7}}, "invalid type"},
      {"record_connections", {{"readings", {{{"leadUrl", "x"}, {"state", "Connected"}, {"source", "page"}, {"seenAt", 1}}}}}, "Connected"},
      {"record_connections", {{"readings", {{{"leadUrl", "x"}, {"state", "pending"}, {"source", "page"}, {"seenAt", 1}}}}}, "pending"},
      {"record_connections", {{"readings", {{{"leadUrl", "x"}, {"state", "invited"}, {"source", "extension"}, {"seenAt", 1}}}}}, "extension"},
      {"record_connections", {{"readings", {{{"leadUrl", "x"}, {"state", "invited"}, {"source", "page"}, {"seenAt", 1}, {"at", 1}}}}}, "unknown field `at`"},
      {"record_connections", {{"readings", {{{"leadUrl", "x"}, {"state", "invited"}, {"source", "page"}}}}}, "missing field `seenAt`"},
      {"record_connections", {{"readings", {{{"leadUrl", "x"}, {"state", "invited"}, {"source", "page"}, {"seenAt", 1.7e12}}}}}, "invalid type"},
      {"record_connections", {{"readings", {{{"leadUrl", "x"}, {"state", "invited"}, {"source", "page"}, {"seenAt", "1"}}}}}, "invalid type"},
      {"record_connections", {{"readings", {{{"leadUrl", 5}, {"state", "invited"}, {"source", "page"}, {"seenAt", 1}}}}}, "invalid type"},
      {"set_lead_marks", {{"leadIds", {"a", ""}}, {"mark", "messaged"}}, "an id is never empty"},
      {"set_lead_marks", {{"leadIds", {"a"}}, {"mark", "Messaged"}}, "Messaged"},
      {"clear_lead_marks", {{"leadIds", {"a"}}, {"mark", "customer"}}, "customer"},
      {"clear_lead_marks", {{"leadIds", {"a"}}}, "missing field `mark`"},
      {"list_leads_to_connect", {{"page", 2}}, "unknown field `page`"},
      {"set_stage_rule", Json::object(), "missing field `stageRule`"},
      {"set_stage_rule", nullptr, "missing field `stageRule`"},
      {"preview_stage_rule", {{"stageRule", Json::parse(default_rule)}, {"apply", true}}, "unknown field `apply`"},
      {"preview_stage_rule", {{"stageRule", [] { Json r = Json::parse(default_rule); r["warm"]["days"] = 1; return r; }()}}, "unknown field `days`"},
      {"set_stage_rule", {{"stageRule", [] { Json r = Json::parse(default_rule); r.erase("inviteDays"); return r; }()}}, "missing field `inviteDays`"},
      {"set_stage_rule", {{"stageRule", [] { Json r = Json::parse(default_rule); r["cold"].erase("silenceDays"); return r; }()}}, "missing field `silenceDays`"},
      {"set_stage_rule", {{"stageRule", rule_with_window(30.5)}}, "invalid type"},
      {"set_stage_rule", {{"stageRule", rule_with_window(30.0)}}, "invalid type"},
      {"set_stage_rule", {{"stageRule", rule_with_window(-1)}}, "invalid value"},
      {"set_stage_rule", {{"stageRule", rule_with_window(4294967296)}}, "invalid value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.arguments.dump());
    auto result = ask(c.tool, c.arguments);
    // Here the call ends in a protocol error and not in a tool result with `isError`; -32602 is
    // JSON-RPC's code for invalid parameters.
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, -32602);
    EXPECT_TRUE(result.error().message.starts_with("failed to deserialize parameters: ")) << result.error().message;
    EXPECT_NE(result.error().message.find(c.says), std::string::npos) << result.error().message;
  }
  // Checked once after the loop, so it covers all the cases together.
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(StageTools, get_lead_stage_answers_the_record_as_structured_content_and_text) {
  fake().route("GET", "/v1/orgs/o1/leads/l1/stage",
               Reply::json(200, R"({"stage":"abandoned","reason":{"rule":"archived"},"line":"Archived.","since":1,)"
                                R"("computedAt":2,"connections":[],"marks":[],"history":[{"toStage":"abandoned","changedAt":1}]})"));
  fake().route("GET", "/v1/orgs/o1/leads/l2/stage", Reply::refusal(404, "not here"));
  auto result = ask("get_lead_stage", {{"leadId", "l1"}});
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ((*result)["isError"], false);
  ASSERT_EQ((*result)["content"].size(), 1u);
  // The text is the same record written as JSON. It is parsed before the comparison, so its
  // spacing does not matter.
  EXPECT_EQ(Json::parse((*result)["content"][0]["text"].get<std::string>()), (*result)["structuredContent"]);
  // The rule `archived` carries no counts, and none are added as nulls.
  EXPECT_EQ((*result)["structuredContent"]["reason"].dump(), R"({"rule":"archived"})");
  EXPECT_EQ((*result)["structuredContent"]["history"][0]["fromStage"], nullptr);

  auto missing = ask("get_lead_stage", {{"leadId", "l2"}});
  ASSERT_TRUE(missing);
  // A failure of the use case is a tool result, unlike arguments that do not read. The API's own
  // "not here" is replaced by a sentence about the lead.
  EXPECT_EQ((*missing)["isError"], true);
  EXPECT_FALSE(missing->contains("structuredContent"));
  EXPECT_EQ((*missing)["content"][0]["text"], "no such lead");
  EXPECT_TRUE(announced_since().empty());
}

TEST_F(StageTools, record_connections_takes_up_to_500_readings_and_passes_them_on_unchanged) {
  // The readings go out in batches of 100, and this one answer serves them all: 500 readings make
  // 5 requests, and 5 times 100 gives the 500 recorded.
  fake().route("POST", "/v1/orgs/o1/leads/connections", Reply::json(200, R"({"recorded":100})"));
  EXPECT_EQ(answer("record_connections", {{"readings", readings(500, "claude")}}).dump(), R"({"recorded":500})");
  auto requests = fake().requests();
  ASSERT_EQ(requests.size(), 5u);
  // The last reading of the last batch: 4 batches of 100 come before it, so index 99 there is
  // reading 400 + 99 = 499.
  EXPECT_EQ(Json::parse(requests[4].body)["readings"][99].dump(),
            R"({"leadUrl":"linkedin.com/in/p499","state":"invited","source":"claude","seenAt":-5})");
  // One announcement for the whole call, not one for each batch.
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["leads"])"});

  fake().forget_requests();
  EXPECT_EQ(failure("record_connections", {{"readings", readings(501)}}), "send at most 500 readings at once");
  // No readings is a success that sends nothing and announces nothing.
  EXPECT_EQ(answer("record_connections", {{"readings", Json::array()}}).dump(), R"({"recorded":0})");
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced_since().empty());
}

TEST_F(StageTools, mark_tools_answer_their_sentences_or_the_use_cases_failure) {
  fake().route("PUT", "/v1/orgs/o1/leads/l0/marks/converted", Reply::no_content());
  fake().route("DELETE", "/v1/orgs/o1/leads/l0/marks/converted", Reply::refusal(403, "not yours"));
  auto marked = ask("set_lead_marks", {{"leadIds", {"l0"}}, {"mark", "converted"}});
  ASSERT_TRUE(marked);
  EXPECT_EQ((*marked)["structuredContent"].dump(), R"({"message":"Marked."})");
  EXPECT_EQ((*marked)["content"][0]["text"], R"({"message":"Marked."})");
  // The API's sentence for a 403 reaches the caller unchanged, unlike that for a missing lead
  // above.
  EXPECT_EQ(failure("clear_lead_marks", {{"leadIds", {"l0"}}, {"mark", "converted"}}), "not yours");
  fake().forget_requests();
  // The counts just outside the limit, 0 and 101. The call is refused as a whole, before any lead
  // is marked.
  for (const Json& leads : {Json::array(), ids(101)})
    EXPECT_EQ(failure("set_lead_marks", {{"leadIds", leads}, {"mark", "messaged"}}), "name 1 to 100 leads at once");
  EXPECT_TRUE(fake().requests().empty());

  // Each lead has its own path, so 100 leads need 100 routes and make 100 requests. This is also
  // the largest count allowed.
  for (int i = 0; i < 100; ++i) fake().route("DELETE", "/v1/orgs/o1/leads/l" + std::to_string(i) + "/marks/messaged", Reply::no_content());
  EXPECT_EQ(answer("clear_lead_marks", {{"leadIds", ids(100)}, {"mark", "messaged"}}).dump(), R"({"message":"Taken back."})");
  EXPECT_EQ(fake().requests().size(), 100u);
}

TEST_F(StageTools, list_leads_to_connect_starts_at_the_first_page_without_a_cursor) {
  std::string all = R"({"leads":[)";
  // Three warm leads, w0 to w2, owned by u1, whom `/v1/me` names as the user: the tool lists the
  // user's own leads.
  for (int i = 0; i < 3; ++i)
    all += std::string(i ? "," : "") + R"({"id":"w)" + std::to_string(i) +
           R"(","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/w","createdAt":1,"stage":"warm"})";
  fake().route("GET", "/v1/me", Reply::json(200, R"({"id":"u1","email":"a@b.c","name":"Ann"})"));
  fake().route("GET", "/v1/orgs/o1/leads/all", Reply::json(200, all + "]}"));
  fake().route("GET", "/v1/orgs/o1/runs/candidates", Reply::json(200, R"({"leads":[]})"));
  fake().route("GET", "/v1/orgs/o1/tags", Reply::json(200, R"({"tags":[]})"));
  // Three ways to give no cursor: no arguments, an empty object and an explicit null.
  for (const Json& arguments : {Json(), Json::object(), Json{{"cursor", nullptr}}}) {
    auto page = answer("list_leads_to_connect", arguments);
    EXPECT_EQ(page["total"], 3) << arguments;
    EXPECT_EQ(page["leads"][0]["id"], "w0");
    EXPECT_EQ(page["next"], nullptr);
  }
  // The cursor names the lead the page starts at, itself included: from w2 on, one of the three is
  // left.
  EXPECT_EQ(answer("list_leads_to_connect", {{"cursor", "w2"}})["leads"].size(), 1u);
}

TEST_F(StageTools, the_rule_tools_read_preview_and_save_through_the_settings) {
  // These settings hold no `stageRule`, so the tool answers the default rule.
  const std::string settings =
      R"({"runBudgetCents":0,"postsPerLead":1,"collectComments":false,"autoRunSince":null,"importance":{"high":null,)"
      R"("medium":null,"low":null},"defaultOwnerId":null,"mockZezarir":false,"secrets":{}})";
  fake().route("GET", "/v1/orgs/o1/settings", Reply::json(200, settings));
  fake().route("POST", "/v1/orgs/o1/stages/preview", Reply::json(200, R"({"counts":[{"stage":"cold","saved":1,"proposed":2}]})"));
  // The answers are used in order: the first save succeeds, the second is refused.
  fake().route("PUT", "/v1/orgs/o1/settings", {Reply::json(200, settings), Reply::refusal(403, "Only an org's admins can.")});
  // This tool takes no arguments and ignores the unknown field, where the tools with an argument
  // record refuse one.
  EXPECT_EQ(answer("get_stage_rule", {{"anything", 1}}).dump(), default_rule);
  // 400 days is more than the 365 the description of `set_stage_rule` allows, and still goes to
  // the API: the tool checks the type, not that range.
  EXPECT_EQ(answer("preview_stage_rule", {{"stageRule", rule_with_window(400)}})["counts"][0]["proposed"], 2);
  // Asked again after the preview, the rule is unchanged.
  EXPECT_EQ(answer("get_stage_rule", nullptr).dump(), default_rule);
  EXPECT_TRUE(announced_since().empty());

  EXPECT_EQ(answer("set_stage_rule", {{"stageRule", rule_with_window(0)}}).dump(), R"({"message":"Saved."})");
  // The saved rule travels inside the settings, and the 0 arrives as given.
  EXPECT_EQ(Json::parse(fake().requests().back().body)["stageRule"]["warm"]["windowDays"], 0);
  // The settings are announced first, then the leads, whose stages the new rule decides again.
  EXPECT_EQ(announced_since(), (std::vector<std::string>{R"(["settings"])", R"(["leads"])"}));
  EXPECT_EQ(failure("set_stage_rule", {{"stageRule", Json::parse(default_rule)}}), "Only an org's admins can.");
  // A refused save announces nothing.
  EXPECT_TRUE(announced_since().empty());
}

}  // namespace
}  // namespace quorvel::mcp
