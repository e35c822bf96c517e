// The importance level tools, as the main catalogue registers them, against the fake API server:
// the levels read from the org's settings, and all three replaced at once.

#include "mcp/preferences.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mcp/main_router.hpp"
#include "support/fake_api.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;

// `o1` is the org that `SetUp` starts with; the two must agree, or the routes below match no
// request.
const std::string settings_path = "/v1/orgs/o1/settings";

// Only the importance varies between tests; the other settings are fixed filler around it.
Reply org_settings(const Json& importance) {
  Json settings = {{"runBudgetCents", 250}, {"postsPerLead", 2},   {"collectComments", false},
                   {"importance", importance}, {"mockZezarir", false}, {"secrets", Json::object()}};
  return Reply::json(200, settings.dump());
}

class ImportanceTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  // Going through the main catalogue's router also shows that the tools are registered there, not
  // just that they work.
  ImportanceTools() : ToolHarness(&main_tool_router) {}
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }
};

TEST_F(ImportanceTools, get_importance_levels_answers_all_three_as_the_server_keeps_them) {
  const Json none = {{"high", nullptr}, {"medium", nullptr}, {"low", nullptr}};
  const Json described = {{"high", "A new role,\nfunding or a launch.\n"}, {"medium", nullptr}, {"low", "  Job posts "}};
  // The three replies are used up in order, one for each call below. The last one holds only
  // `high`.
  fake().route("GET", settings_path, {org_settings(none), org_settings(described), org_settings({{"high", "Big"}})});
  EXPECT_EQ(answer("get_importance_levels", Json::object()).dump(), R"({"high":null,"medium":null,"low":null})");
  // An argument the tool doesn't know is let through here, while the setter refuses one. The
  // equality also shows that line breaks and outer spaces come back untrimmed.
  EXPECT_EQ(answer("get_importance_levels", {{"ignored", true}}), described);
  // A level the server leaves out reads as null, and is written as null.
  EXPECT_EQ(answer("get_importance_levels", Json::object()).dump(), R"({"high":"Big","medium":null,"low":null})");
  EXPECT_TRUE(announced().empty());
}

TEST_F(ImportanceTools, set_importance_levels_replaces_all_three_with_null_for_those_left_out) {
  const Json none = {{"high", nullptr}, {"medium", nullptr}, {"low", nullptr}};
  // The reply is the same whatever was sent, so the cases are judged by the request's body.
  fake().route("PUT", settings_path, org_settings(none));
  struct Case {
    Json levels;
    std::string sent;
  };
  const std::vector<Case> cases{
      {Json::object(), R"({"importance":{"high":null,"medium":null,"low":null}})"},
      {{{"high", "Funding"}}, R"({"importance":{"high":"Funding","medium":null,"low":null}})"},
      {{{"low", " Job posts\nand events "}, {"high", ""}, {"medium", nullptr}},
       R"({"importance":{"high":"","medium":null,"low":" Job posts\nand events "}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.levels.dump());
    // Cleared for each case, so that the count of one below is this call's alone.
    fake().forget_requests();
    EXPECT_EQ(answer("set_importance_levels", c.levels).dump(), R"({"message":"Saved."})");
    ASSERT_EQ(fake().requests().size(), 1u);
    EXPECT_EQ(fake().requests()[0].method, "PUT");
    // Compared as text, so the order is pinned too: the third case gives low first, yet high is
    // written first. Its empty string is sent as "", not turned into null.
    EXPECT_EQ(fake().requests()[0].body, c.sent);
    EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["settings"])"});
  }

  fake().forget_requests();
  // An unknown key, a value of the wrong type and a key in the wrong case; -32602 is JSON-RPC's
  // code for invalid params.
  for (const Json& wrong : {Json{{"urgent", "x"}}, Json{{"high", 1}}, Json{{"High", "x"}}}) {
    SCOPED_TRACE(wrong.dump());
    auto refused = ask("set_importance_levels", wrong);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, -32602);
  }
  fake().route("PUT", settings_path, Reply::refusal(403, "Only admins change the org's settings."));
  EXPECT_EQ(failure("set_importance_levels", {{"high", "x"}}), "Only admins change the org's settings.");
  // The requests were last cleared before the refused arguments, so a count of one also proves
  // that none of those three calls reached the server.
  EXPECT_EQ(fake().requests().size(), 1u);
  EXPECT_TRUE(announced_since().empty());
}

}  // namespace
}  // namespace quorvel::mcp
