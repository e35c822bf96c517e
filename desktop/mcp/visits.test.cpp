/*
 * Runs the visit tools against a fake API and watches three things: the tool's answer, the
 * requests that reached the server, and the changes announced to the rest of the app. The listing
 * is pinned to a golden file, and the VisitTools fixture starts a session for org o1 and sums up
 * the batches received. Helpers make numbered visits, so that the id of a batch's first visit
 * tells where the list was cut.
 */
#include "mcp/visits.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/codec.hpp"
#include "mcp/requests.hpp"
#include "mcp/router.hpp"
#include "support/fake_api.hpp"
#include "support/golden.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;

// The org in the path is the one that SetUp starts the session with; the two must change together.
constexpr const char* visits_path = "/v1/orgs/o1/visits";

// The number goes into the id, the address and the time, so no two visits of a list are alike.
// Passing nullptr as the origin gives a JSON null, which is not the same as leaving the key out.
Json visit(std::size_t n, Json origin = "panel") {
  Json v = {{"id", "v" + std::to_string(n)},
            {"url", "https://www.linkedin.com/in/p" + std::to_string(n)},
            {"source", "quorvel"},
            {"origin", std::move(origin)},
            {"visitedAt", 1795348800000 + static_cast<std::int64_t>(n)}};
  return v;
}

Json visits(std::size_t n) {
  Json list = Json::array();
  for (std::size_t i = 0; i < n; ++i) list.push_back(visit(i));
  return list;
}

TEST(VisitToolListing, is_pinned_with_its_descriptions_and_schemas) {
  Json listed = list_tools(visits_tool_router());
  // Names, descriptions and schemas are all in the golden text, so any change to them shows up
  // here, even a change of wording.
  testing::expect_golden("desktop/golden/mcp.visit_tools.json", listed.dump(2) + "\n");
}

TEST(VisitToolListing, is_served_by_both_routers) {
  const Router visits = visits_tool_router();
  EXPECT_EQ(visits.size(), 4u);
  // Looked up by name in both routers, so a tool added to the visit router but not served by one
  // of them fails here.
  for (const Router* router : {&general_router(), &extension_router()})
    for (const auto& route : visits.routes()) EXPECT_NE(router->find(route.tool.name), nullptr) << route.tool.name;
}

class VisitTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  VisitTools() : ToolHarness(&general_router) {}
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }

  // The sizes of the batches the server received, in order, with the ids of each batch's first visit.
  std::vector<std::pair<std::size_t, std::string>> batches() {
    std::vector<std::pair<std::size_t, std::string>> out;
    for (const auto& r : fake().requests())
      if (r.method == "POST" && r.target == visits_path) {
        auto body = Json::parse(r.body);
        // The first visit's id is read as a string, so a batch without visits would throw here
        // rather than be counted.
        out.emplace_back(body["visits"].size(), body["visits"][0]["id"]);
      }
    // Forgotten once read, so each case in a loop sees its own batches and not those of the case
    // before.
    fake().forget_requests();
    return out;
  }
};

TEST_F(VisitTools, record_visits_sends_batches_of_a_hundred_in_order_and_sums_what_was_new) {
  // The same reply answers each batch, so the sum is twice the number of batches: 250 visits go
  // out as 100, 100 and 50, and the tool answers 6.
  fake().route("POST", visits_path, Reply::json(200, R"({"recorded":2,"known":0})"));
  using Batches = std::vector<std::pair<std::size_t, std::string>>;
  struct Case {
    std::size_t sent;
    Batches batches;
  };
  for (const auto& c : {Case{0, {}}, Case{100, {{100, "v0"}}}, Case{101, {{100, "v0"}, {1, "v100"}}},
                        Case{250, {{100, "v0"}, {100, "v100"}, {50, "v200"}}},
                        Case{500, {{100, "v0"}, {100, "v100"}, {100, "v200"}, {100, "v300"}, {100, "v400"}}}}) {
    SCOPED_TRACE(c.sent);
    EXPECT_EQ(answer("record_visits", {{"visits", visits(c.sent)}}), (Json{{"recorded", 2 * c.batches.size()}}));
    EXPECT_EQ(batches(), c.batches);
    // One announcement for a whole call, not one for each batch: 500 visits make five requests and
    // a single ["visits"]. An empty list sends nothing and announces nothing.
    EXPECT_EQ(announced_since(), c.sent ? std::vector<std::string>{R"(["visits"])"} : std::vector<std::string>{});
  }
}

TEST_F(VisitTools, record_visits_refuses_more_than_five_hundred_before_any_request) {
  // One past the bound. The refusal has to come before the first batch, or a part of the list
  // would already be recorded.
  EXPECT_EQ(failure("record_visits", {{"visits", visits(501)}}), "send at most 500 visits at once");
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(VisitTools, a_failing_batch_stops_the_rest_and_what_was_recorded_before_is_announced) {
  struct Case {
    const char* name;
    // Given to the batches in turn, the first reply to the first batch.
    std::vector<Reply> replies;
    std::size_t sent;  // batches that reached the server
    const char* sentence;
    std::vector<std::string> announced;
  };
  // In the first row 3 visits were new before the refusal, so the change is announced although the
  // tool fails. In the second nothing was new, so nothing is announced. In the third the missing
  // count alone makes a 200 answer a failure.
  const std::vector<Case> cases = {
      {"second batch refused after new visits",
       {Reply::json(200, R"({"recorded":3})"), Reply::refusal(422, "a visit is malformed")},
       2,
       "a visit is malformed",
       {R"(["visits"])"}},
      {"second batch refused after none was new",
       {Reply::json(200, R"({"recorded":0})"), Reply::refusal(422, "a visit is malformed")},
       2,
       "a visit is malformed",
       {}},
      {"an answer without its count",
       {Reply::json(200, R"({"saved":100})")},
       1,
       "the server answered 200 OK in an unexpected shape",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake().route("POST", visits_path, c.replies);
    // 250 visits would make three batches, so a count of 2 or 1 below shows that the rest were
    // never sent.
    EXPECT_EQ(failure("record_visits", {{"visits", visits(250)}}), c.sentence);
    EXPECT_EQ(batches().size(), c.sent);
    EXPECT_EQ(announced_since(), c.announced);
  }
  // Every batch known already: nothing new, nothing announced.
  fake().route("POST", visits_path, Reply::json(200, R"({"recorded":0})"));
  EXPECT_EQ(answer("record_visits", {{"visits", visits(3)}}), (Json{{"recorded", 0}}));
  EXPECT_TRUE(announced_since().empty());
}

TEST_F(VisitTools, arguments_are_read_strictly_before_anything_is_sent) {
  fake().route("POST", visits_path, Reply::json(200, R"({"recorded":1})"));
  // Three unusual visits that must pass: one without an origin, one with a null origin, and one
  // with a time below zero.
  Json no_origin = visit(1);
  no_origin.erase("origin");
  Json negative = visit(2, nullptr);
  negative["visitedAt"] = -1;
  for (const Json& accepted : {no_origin, visit(3, nullptr), negative})
    EXPECT_EQ(answer("record_visits", {{"visits", Json::array({accepted})}}), (Json{{"recorded", 1}})) << accepted;
  // The accepted visits above made requests, so they are cleared for the last check to speak of
  // the refused arguments alone.
  fake().forget_requests();

  Json capital = visit(1, "Window");
  Json empty_id = visit(2);
  empty_id["id"] = "";
  Json extra = visit(3);
  extra["kind"] = "profile";
  Json fraction = visit(4);
  fraction["visitedAt"] = 1.5;
  Json text_time = visit(5);
  text_time["visitedAt"] = "1795348800000";
  Json no_id = visit(6);
  no_id.erase("id");
  struct Case {
    const char* tool;
    Json arguments;
    const char* reason;  // a part of the reader's message
  };
  // Several rows put a good visit before the bad one: a single bad visit refuses the whole call,
  // and the good one isn't sent either. Words are matched by exact case, so `Window` and `Premium`
  // are unknown.
  const std::vector<Case> cases = {
      {"record_visits", {{"visits", Json::array({visit(0), capital})}}, "unknown variant `Window`"},
      {"record_visits", {{"visits", Json::array({empty_id})}}, "an id is never empty"},
      {"record_visits", {{"visits", Json::array({visit(0), extra})}}, "unknown field `kind`"},
      {"record_visits", {{"visits", Json::array({fraction})}}, "1.5"},
      {"record_visits", {{"visits", Json::array({text_time})}}, "invalid type"},
      {"record_visits", {{"visits", Json::array({no_id})}}, "missing field `id`"},
      {"record_visits", Json::object(), "missing field `visits`"},
      {"count_member_visits", Json::object(), "missing field `memberId`"},
      {"count_member_visits", {{"memberId", 7}}, "invalid type"},
      {"set_linkedin_plan", {{"plan", "Premium"}}, "unknown variant `Premium`"},
      {"set_linkedin_plan", {{"plan", "gold"}}, "expected one of `free`, `premium`, `sales-navigator`"},
      {"set_linkedin_plan", {{"plan", "free"}, {"since", 1}}, "unknown field `since`"},
  };
  for (const auto& c : cases) {
    auto result = ask(c.tool, c.arguments);
    ASSERT_FALSE(result.ok()) << c.tool << " " << c.arguments;
    EXPECT_EQ(result.error().code, -32602);
    // The prefix is the reader's, which shows that the call was refused while its arguments were
    // read and not by the service.
    EXPECT_TRUE(result.error().message.starts_with("failed to deserialize parameters: ")) << result.error().message;
    EXPECT_NE(result.error().message.find(c.reason), std::string::npos) << result.error().message;
  }
  EXPECT_TRUE(fake().requests().empty());
}

}  // namespace
}  // namespace quorvel::mcp
