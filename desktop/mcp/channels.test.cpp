/*
 * Runs the channel tools against a fake API and checks three things: the answer the caller gets,
 * the requests that reach the server, and the change announcements that follow. Replies are routed
 * by method and target before the tool is called. Reads and refused writes must announce nothing,
 * while a successful owner change announces "channels" once.
 */
#include "mcp/channels.hpp"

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

class ChannelTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  // The harness is given the general router, so these tools are tested as part of the catalogue
  // that is not limited to the extension.
  ChannelTools() : ToolHarness(&general_router) {}
  // The org in this session is the "o" in the routed paths below.
  void SetUp() override { start(R"({"token":"t","org":"o"})"); }
};

TEST_F(ChannelTools, list_the_channels_under_one_key_with_every_member_written) {
  // The first channel has just its two identifying members, so the answer must fill the other six
  // with null instead of leaving them out.
  fake().route("GET", "/v1/orgs/o/channels",
               Reply::json(200, R"({"channels":[{"platform":"bluesky","platformId":"bluesky-9"},)"
                                R"({"platform":"linkedin","platformId":"linkedin-Xk3","displayName":"Ada","username":"ada",)"
                                R"("profileImageUrl":null,"profileUrl":"https://www.linkedin.com/in/ada",)"
                                R"("connectionStatus":"active","owner":{"kind":"member","memberId":"u1"}}]})"));
  // The tool takes no arguments, and an extra one is passed over, not refused.
  EXPECT_EQ(answer("list_channels", {{"ignored", true}}),
            Json::parse(R"({"channels":[{"platform":"bluesky","platformId":"bluesky-9","displayName":null,)"
                        R"("username":null,"profileImageUrl":null,"profileUrl":null,"connectionStatus":null,"owner":null},)"
                        R"({"platform":"linkedin","platformId":"linkedin-Xk3","displayName":"Ada","username":"ada",)"
                        R"("profileImageUrl":null,"profileUrl":"https://www.linkedin.com/in/ada",)"
                        R"("connectionStatus":"active","owner":{"kind":"member","memberId":"u1"}}]})"));
  // Routing the same method and target again replaces the earlier reply.
  fake().route("GET", "/v1/orgs/o/channels", Reply::json(200, R"({"channels":[]})"));
  EXPECT_EQ(answer("list_channels", Json::object()), Json::parse(R"({"channels":[]})"));
  fake().route("GET", "/v1/orgs/o/channels", Reply::refusal(400, "Save a Zezarir key first."));
  EXPECT_EQ(failure("list_channels", Json::object()), "Save a Zezarir key first.");
  EXPECT_TRUE(announced().empty());
}

TEST_F(ChannelTools, set_an_owner_with_one_put_and_answer_the_channel_itself) {
  struct Case {
    Json arguments;
    std::string target;
    std::string body;
  };
  // The first two cases show that a missing owner and a null one send the same body. The last
  // shows the id escaped as a single path segment: "x-a.b/c d" becomes "x-a%2Eb%2Fc%20d", as a
  // bare slash would split it into two segments.
  for (const auto& c : std::vector<Case>{
           {{{"channel", "linkedin-Xk3"}}, "/v1/orgs/o/channels/linkedin-Xk3/owner", R"({"owner":null})"},
           {{{"channel", "linkedin-Xk3"}, {"owner", nullptr}}, "/v1/orgs/o/channels/linkedin-Xk3/owner", R"({"owner":null})"},
           {{{"channel", "linkedin-Xk3"}, {"owner", {{"kind", "org"}}}}, "/v1/orgs/o/channels/linkedin-Xk3/owner",
            R"({"owner":{"kind":"org"}})"},
           {{{"channel", "x-a.b/c d"}, {"owner", {{"kind", "member"}, {"memberId", "u1"}}}},
            "/v1/orgs/o/channels/x-a%2Eb%2Fc%20d/owner", R"({"owner":{"kind":"member","memberId":"u1"}})"},
       }) {
    SCOPED_TRACE(c.arguments.dump());
    // The reply names linkedin-Xk3 in each case, even for the "x-a.b/c d" channel, so the check on
    // platformId proves the answer comes from the server's reply and not from the argument.
    const std::string channel = R"({"platform":"linkedin","platformId":"linkedin-Xk3","owner":)" +
                                Json::parse(c.body)["owner"].dump() + "}";
    fake().route("PUT", c.target, Reply::json(200, channel));
    auto answered = answer("set_channel_owner", c.arguments);
    EXPECT_EQ(answered["platformId"], "linkedin-Xk3");
    EXPECT_EQ(answered["owner"], Json::parse(c.body)["owner"]);
    EXPECT_EQ(answered["displayName"], nullptr);
    auto requests = fake().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method + " " + requests[0].target, "PUT " + c.target);
    EXPECT_EQ(requests[0].body, c.body);
    EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["channels"])"});
    // Without this the next case would count this PUT too and fail the check for exactly one
    // request.
    fake().forget_requests();
  }
}

TEST_F(ChannelTools, refuse_an_owner_that_does_not_read_before_any_request) {
  // In turn: a member without an id, an unknown kind, no kind, an extra field, an id that is a
  // number, and a bare string where an object is expected.
  for (const Json& owner : {Json{{"kind", "member"}}, Json{{"kind", "team"}}, Json{{"memberId", "u1"}},
                            Json{{"kind", "member"}, {"memberId", "u1"}, {"role", "admin"}},
                            Json{{"kind", "member"}, {"memberId", 7}}, Json("org")}) {
    SCOPED_TRACE(owner.dump());
    auto result = ask("set_channel_owner", {{"channel", "linkedin-Xk3"}, {"owner", owner}});
    ASSERT_FALSE(result);
    // JSON-RPC's code for invalid params: the call fails as a protocol error, not as a tool
    // result.
    EXPECT_EQ(result.error().code, -32602);
  }
  EXPECT_TRUE(fake().requests().empty());
}

// The server's sentence must reach the caller unchanged, and since nothing changed, no view is
// told to read the channels again.
TEST_F(ChannelTools, announce_nothing_when_the_server_refuses_an_owner) {
  fake().route("PUT", "/v1/orgs/o/channels/linkedin-Xk3/owner", Reply::refusal(403, "Only an admin can give that channel away."));
  EXPECT_EQ(failure("set_channel_owner", {{"channel", "linkedin-Xk3"}, {"owner", {{"kind", "org"}}}}),
            "Only an admin can give that channel away.");
  EXPECT_TRUE(announced().empty());
}

}  // namespace
}  // namespace quorvel::mcp
