#include "mcp/zezarir.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mcp/router.hpp"
#include "support/fake_api.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;

Json account(const std::string& id, Json key_ids = Json::array()) {
  return {{"id", id},          {"platformId", "linkedin-Xk3pQ9rTzA"}, {"platform", "linkedin"},
          {"keyIds", key_ids}, {"seenAt", 1791000000000},            {"createdAt", 1},
          {"updatedAt", 2}};
}

class ZezarirTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  ZezarirTools() : ToolHarness(&general_router) {}
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }

  std::vector<std::string> targets() {
    std::vector<std::string> out;
    for (const auto& r : fake().requests()) out.push_back(r.method + " " + r.target);
    fake().forget_requests();
    return out;
  }
};

TEST_F(ZezarirTools, the_account_filter_reaches_the_server_as_its_query_in_order) {
  fake().route("GET", "/v1/orgs/o1/zezarir/accounts", Reply::json(200, Json{{"accounts", {account("a1")}}}.dump()));
  struct Case {
    Json arguments;
    const char* target;
  };
  for (const auto& c : std::vector<Case>{
           {nullptr, "/v1/orgs/o1/zezarir/accounts"},
           {Json::object(), "/v1/orgs/o1/zezarir/accounts"},
           {{{"platform", nullptr}, {"key", nullptr}}, "/v1/orgs/o1/zezarir/accounts"},
           {{{"key", "k/1"}, {"platform", "linkedin"}}, "/v1/orgs/o1/zezarir/accounts?platform=linkedin&key=k%2F1"},
           {{{"key", "k1"}}, "/v1/orgs/o1/zezarir/accounts?key=k1"},
           {{{"key", ""}}, "/v1/orgs/o1/zezarir/accounts?key="},
       }) {
    SCOPED_TRACE(c.arguments.dump());
    auto listed = answer("list_zezarir_accounts", c.arguments);
    EXPECT_EQ(targets(), std::vector<std::string>{std::string("GET ") + c.target});
    // Every key is written, those the server left out as null, and no key ids as [].
    EXPECT_EQ(listed.dump(),
              R"({"accounts":[{"id":"a1","platformId":"linkedin-Xk3pQ9rTzA","platform":"linkedin","name":null,)"
              R"("username":null,"pictureUrl":null,"profileUrl":null,"connectionStatus":null,"owner":null,)"
              R"("keyIds":[],"seenAt":1791000000000,"createdAt":1,"updatedAt":2}]})");
  }
  EXPECT_TRUE(announced_since().empty());

  for (const Json& refused : {Json{{"platform", "LinkedIn"}}, Json{{"platform", "x"}}, Json{{"platform", 3}},
                              Json{{"filter", {{"platform", "linkedin"}}}}, Json{{"key", "k1"}, {"limit", 5}}}) {
    auto result = ask("list_zezarir_accounts", refused);
    ASSERT_FALSE(result) << refused.dump();
    EXPECT_EQ(result.error().code, -32602);
  }
  EXPECT_TRUE(fake().requests().empty());
}

}  // namespace
}  // namespace quorvel::mcp
