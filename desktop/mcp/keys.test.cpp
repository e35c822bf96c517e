/*
 * Calls the key tools through the general router against a fake API server, and checks three
 * things for each: the answer, the requests it caused and the change it announced. The fixture
 * signs in to org "o" and registers the routes the setters use, while a test adds or replaces the
 * routes it is about. Requests are read through sent(), which empties the log, so each check sees
 * only what happened since the one before.
 */
#include "mcp/keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "config.hpp"
#include "transport/cloud.hpp"
#include "mcp/router.hpp"
#include "support/fake_api.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;

// Answers whatever settings are put, so it does not reflect the value just saved; the tests
// compare the request and the tool's sentence instead.
constexpr const char* member_answer =
    R"({"model":"claude-sonnet-5-5","effort":"high","autoReact":false,"autoRepost":false,"scheduling":true,)"
    R"("advanced":false,"timeZone":"UTC","folders":[],"pace":{"minGapMinutes":10,"maxGapMinutes":20,"strikes":0}})";

// An account nobody owns yet. Its "later" field is one the decoder has no member for, so every
// test using this also holds that unknown fields are tolerated.
std::string account(const std::string& id, const std::string& platform_id) {
  return R"({"id":")" + id + R"(","platformId":")" + platform_id +
         R"(","platform":"linkedin","name":"Ada","username":null,"pictureUrl":null,"profileUrl":null,)"
         R"("connectionStatus":"active","owner":null,"keyIds":["k1"],"seenAt":1,"createdAt":1,"updatedAt":2,)"
         R"("later":"a member this build does not know"})";
}

class KeyTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  KeyTools() : ToolHarness(&general_router) {}
  void SetUp() override {
    // The org given here is the "o" in every target below.
    start(R"({"token":"t","org":"o"})");
    // Both methods are routed for each secret because the same tool sends a PUT for a value and a
    // DELETE for an empty one.
    for (const char* name : {"apify-token", "zezarir-key"}) {
      fake().route("PUT", std::string("/v1/orgs/o/secrets/") + name, Reply::json(200, R"({"hint":"ab…yz"})"));
      fake().route("DELETE", std::string("/v1/orgs/o/secrets/") + name, Reply::no_content());
    }
    fake().route("PUT", "/v1/orgs/o/me/settings", Reply::json(200, member_answer));
  }

  // Each request as "METHOD target body".
  std::vector<std::string> sent() {
    // Empties the log as it reads it, so a second call straight after returns nothing.
    std::vector<std::string> out;
    // The body and the space before it are left out when there is none, so a DELETE reads "DELETE
    // /v1/orgs/o/secrets/apify-token".
    for (const auto& r : fake().requests()) out.push_back(r.method + " " + r.target + (r.body.empty() ? "" : " " + r.body));
    fake().forget_requests();
    return out;
  }
};

// The value is trimmed before the choice is made: " apify_api_X1\t" is put as "apify_api_X1",
// while two spaces become empty and turn into a DELETE.
TEST_F(KeyTools, save_or_remove_a_secret_with_their_own_sentence_and_never_echo_it) {
  const std::string key_saved = "Saved. Choose the LinkedIn account to comment as with set_zezarir_platform.";
  struct Case {
    const char* tool;
    Json arguments;
    std::string request;
    std::string message;
  };
  // The em space before zk_live_42 shows that trimming covers Unicode blanks, not only ASCII ones.
  for (const auto& c : std::vector<Case>{
           {"set_apify_token", {{"token", " apify_api_X1\t"}}, R"(PUT /v1/orgs/o/secrets/apify-token {"value":"apify_api_X1"})",
            "Saved."},
           {"set_apify_token", {{"token", "  "}}, "DELETE /v1/orgs/o/secrets/apify-token", "Saved."},
           {"set_zezarir_key", {{"key", "\u2003zk_live_42 "}}, R"(PUT /v1/orgs/o/secrets/zezarir-key {"value":"zk_live_42"})",
            key_saved},
           {"set_zezarir_key", {{"key", ""}}, "DELETE /v1/orgs/o/secrets/zezarir-key", key_saved},
       }) {
    SCOPED_TRACE(c.tool + (" " + c.arguments.dump()));
    auto result = ask(c.tool, c.arguments);
    ASSERT_TRUE(result.ok());
    // Compares the whole object, so an extra field such as the hint from the server's reply would
    // fail here.
    EXPECT_EQ((*result)["structuredContent"], (Json{{"message", c.message}}));
    // Searches the full result, not only its structured part, because the text beside it could
    // carry the secret too.
    EXPECT_EQ(result->dump().find("apify_api_X1"), std::string::npos);
    EXPECT_EQ(result->dump().find("zk_live_42"), std::string::npos);
    // Exactly one request: nothing is read before or after the save.
    EXPECT_EQ(sent(), std::vector<std::string>{c.request});
    EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["settings"])"});
  }
}

TEST_F(KeyTools, refuse_a_secret_of_the_wrong_shape_before_sending_anything) {
  // One sentence covers both a space and a link in a Zezarir key, whereas the Apify token has a
  // sentence for each.
  const std::string not_a_key = "that does not look like a Zezarir API key: copy it from " +
                                std::string(config::zezarir_web) + ", under Settings, then API";
  struct Case {
    const char* tool;
    Json arguments;
    std::string sentence;
  };
  for (const auto& c : std::vector<Case>{
           {"set_apify_token", {{"token", "https://console.apify.com/x"}}, "that looks like a link, not an Apify API token"},
           // The link check comes first, also for a token that holds a space.
           {"set_apify_token", {{"token", "www.apify.com my token"}}, "that looks like a link, not an Apify API token"},
           {"set_apify_token", {{"token", "apify api"}}, "an Apify API token has no spaces in it"},
           {"set_apify_token", {{"token", "apify\u00a0api"}}, "an Apify API token has no spaces in it"},
           {"set_zezarir_key", {{"key", "zk live"}}, not_a_key},
           {"set_zezarir_key", {{"key", "https://app.zezarir.com"}}, not_a_key},
       }) {
    SCOPED_TRACE(c.tool + (" " + c.arguments.dump()));
    EXPECT_EQ(failure(c.tool, c.arguments), c.sentence);
  }
  // Looked at once, after the loop: the log was not emptied in between, so a request from any of
  // the six cases would show.
  EXPECT_TRUE(sent().empty());
  EXPECT_TRUE(announced().empty());
}

// The server lists b2 before a1 and the answer keeps that order, so the tool does not sort.
TEST_F(KeyTools, list_the_linkedin_connections_as_the_server_orders_them_ignoring_arguments) {
  fake().route("GET", "/v1/orgs/o/zezarir/connections",
               Reply::json(200, R"({"connections":[{"platformId":"linkedin-b2","displayName":"Bo","username":"bo",)"
                                R"("profileImageUrl":"https://img/bo","profileUrl":"https://www.linkedin.com/in/bo",)"
                                R"("connectionStatus":"reconnect_required"},{"platformId":"linkedin-a1"}]})"));
  // The second account came with only its platformId; the answer spells out its five other fields
  // as null.
  EXPECT_EQ(answer("list_zezarir_connections", {{"anything", 1}}),
            Json::parse(R"({"connections":[{"platformId":"linkedin-b2","displayName":"Bo","username":"bo",)"
                        R"("profileImageUrl":"https://img/bo","profileUrl":"https://www.linkedin.com/in/bo",)"
                        R"("connectionStatus":"reconnect_required"},{"platformId":"linkedin-a1","displayName":null,)"
                        R"("username":null,"profileImageUrl":null,"profileUrl":null,"connectionStatus":null}]})"));
  // Replaces the route above, so the next call meets a refusal, whose sentence must reach the
  // caller word for word.
  fake().route("GET", "/v1/orgs/o/zezarir/connections", Reply::refusal(400, "Save a Zezarir key first."));
  EXPECT_EQ(failure("list_zezarir_connections", Json::object()), "Save a Zezarir key first.");
  // One GET for each of the two calls: the refusal is not retried, and the stray argument never
  // reaches the target.
  EXPECT_EQ(sent(), (std::vector<std::string>(2, "GET /v1/orgs/o/zezarir/connections")));
  EXPECT_TRUE(announced().empty());
}

TEST_F(KeyTools, choose_a_platform_only_when_a_key_reaches_it_exactly) {
  fake().route("GET", "/v1/orgs/o/zezarir/accounts",
               Reply::json(200, R"({"accounts":[)" + account("z1", "linkedin-Xk3b9") + "," +
                                    account("z2", "linkedin-Qm2Lp") + "]}"));
  EXPECT_EQ(answer("set_zezarir_platform", {{"platformId", "linkedin-Qm2Lp"}}),
            (Json{{"message", "Saved. Queued comments are published as this account from now on."}}));
  // The order matters: the accounts are read first, and the choice is written only after the id
  // was found among them.
  EXPECT_EQ(sent(), (std::vector<std::string>{"GET /v1/orgs/o/zezarir/accounts?platform=linkedin",
                                              R"(PUT /v1/orgs/o/me/settings {"zezarirPlatform":"linkedin-Qm2Lp"})"}));
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["settings"])"});

  // Near misses of linkedin-Xk3b9: another case, a missing last letter and a missing prefix. Only
  // an equal id counts as reached.
  for (const char* unknown : {"linkedin-xk3b9", "linkedin-Xk3b", "Xk3b9"}) {
    SCOPED_TRACE(unknown);
    EXPECT_EQ(failure("set_zezarir_platform", {{"platformId", unknown}}),
              "no key of the org reaches the LinkedIn account " + std::string(unknown) + ": connect it on " +
                  std::string(config::zezarir_web));
    // The lookup alone, with no PUT after it, shows that the refusal is made here and not by the
    // server.
    EXPECT_EQ(sent(), std::vector<std::string>{"GET /v1/orgs/o/zezarir/accounts?platform=linkedin"});
  }
  // This id passes the lookup, so the server's 409 decides; its sentence is passed on and no
  // change is announced.
  fake().route("PUT", "/v1/orgs/o/me/settings", Reply::refusal(409, "Another member has that account."));
  EXPECT_EQ(failure("set_zezarir_platform", {{"platformId", "linkedin-Xk3b9"}}), "Another member has that account.");
  EXPECT_TRUE(announced_since().empty());
}

// None of the arguments is at fault, so the session is the one thing left to refuse. The sentence
// is the same for all four tools.
TEST_F(KeyTools, answer_the_session_sentence_before_any_request) {
  // Asserted, because with the session still there the calls below would go out and test something
  // else.
  ASSERT_TRUE(state()->cloud->forget_session().ok());
  for (const auto& [tool, arguments] : std::vector<std::pair<const char*, Json>>{
           {"set_apify_token", {{"token", "apify_api_X1"}}},
           {"set_zezarir_key", {{"key", "zk"}}},
           {"list_zezarir_connections", Json::object()},
           {"set_zezarir_platform", {{"platformId", "linkedin-a1"}}}}) {
    SCOPED_TRACE(tool);
    EXPECT_EQ(failure(tool, arguments), "You're signed out. Sign in again.");
  }
  EXPECT_TRUE(sent().empty());
}

}  // namespace
}  // namespace quorvel::mcp
