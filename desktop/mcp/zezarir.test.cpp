/*
 * Exercises the tools from the caller's arguments down to the HTTP requests they cause, with a
 * fake server giving the replies. A test routes its replies first, then calls tools by name and
 * compares the targets and bodies sent, the JSON answered and the changes announced. Requests pile
 * up in the fake server until they are forgotten, so a test clears them before it checks that
 * refused arguments sent nothing.
 */
#include "mcp/zezarir.hpp"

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

// Leaves out name, username, pictureUrl, profileUrl, connectionStatus and owner on purpose: the
// listing test relies on their absence to see them written as null.
Json account(const std::string& id, Json key_ids = Json::array()) {
  return {{"id", id},          {"platformId", "linkedin-Xk3pQ9rTzA"}, {"platform", "linkedin"},
          {"keyIds", key_ids}, {"seenAt", 1791000000000},            {"createdAt", 1},
          {"updatedAt", 2}};
}

// Carries a hint but no key value, as the tools' answers do. A null `syncedAt` stands for a key
// not synced yet; `status` is a parameter so that the sync test can have the server answer
// `refused`.
Json key(const std::string& id, const char* status = "working") {
  return {{"id", id},        {"name", "Agency"}, {"hint", "zk_live_4f2a…9c"}, {"publishes", false},
          {"status", status}, {"syncedAt", nullptr}, {"createdBy", "u1"},     {"createdAt", 1},
          {"updatedAt", 2}};
}

// Compared in full with the failure's text, for adding and for updating a key alike, so a change
// of wording has to be made here too.
constexpr const char* not_a_key =
    "that does not look like a Zezarir API key: copy it from https://app.zezarir.com, under Settings, then API";

TEST(ZezarirToolListing, is_pinned_with_its_descriptions_and_schemas) {
  const Router tools = zezarir_tool_router();
  // The count fails on its own when a tool is added or dropped, before anyone has to read a
  // difference in the golden text.
  EXPECT_EQ(tools.size(), 7u);
  testing::expect_golden("desktop/golden/mcp.zezarir_tools.json", list_tools(tools).dump(2) + "\n");
}

// The harness gets general_router rather than zezarir_tool_router, so these tests also depend on
// the general router carrying these tools under their names.
class ZezarirTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  ZezarirTools() : ToolHarness(&general_router) {}
  // The session works in organisation "o1", which is why the expected paths begin with
  // /v1/orgs/o1/.
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }

  // Reading also clears: each call returns only the requests made since the last one, as "METHOD
  // target" without the body. A second call straight after gives an empty list.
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
  // A null filter field and an absent one both leave the query bare, while an empty string is a
  // value and goes out as `key=`. The fourth case gives `key` first and still expects `platform`
  // first, so the order is the record's and not the caller's; its "k/1" becomes `k%2F1`.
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
  // Six listings have run by now, and a read must not announce a change.
  EXPECT_TRUE(announced_since().empty());

  // Values of the wrong case, an unknown platform, a wrong type and members the filter does not
  // have are all turned down as -32602, the JSON-RPC code for invalid parameters.
  for (const Json& refused : {Json{{"platform", "LinkedIn"}}, Json{{"platform", "x"}}, Json{{"platform", 3}},
                              Json{{"filter", {{"platform", "linkedin"}}}}, Json{{"key", "k1"}, {"limit", 5}}}) {
    auto result = ask("list_zezarir_accounts", refused);
    // An ASSERT, since the next line reads an error that a successful result would not hold.
    ASSERT_FALSE(result) << refused.dump();
    EXPECT_EQ(result.error().code, -32602);
  }
  // targets() emptied the record after the last good case, so this counts the refused calls alone.
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(ZezarirTools, a_key_is_trimmed_when_brought_and_refused_by_its_form_before_anything_is_sent) {
  fake().route("POST", "/v1/orgs/o1/zezarir/keys",
               Reply::json(200, Json{{"key", key("k1")}, {"sameAs", {key("k0")}}}.dump()));
  const std::string value = "zk_live_4f2a0000000000009c";
  // Only the key is trimmed: the space, tab and newline around it go, while the name keeps its
  // spaces in the body expected below.
  auto added = answer("add_zezarir_key", {{"name", " Agency "}, {"key", " \t" + value + "\n"}});
  EXPECT_EQ(added["sameAs"][0]["id"], "k0");
  auto sent = fake().requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, R"({"name":" Agency ","key":")" + value + R"("})");
  // The caller passed the whole value in, so this catches an answer that echoes its arguments.
  EXPECT_EQ(added.dump().find(value), std::string::npos);
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["settings"])"});
  fake().forget_requests();

  struct Case {
    const char* tool;
    Json arguments;
  };
  // A space inside, a web address and a no-break space (U+00A0) spoil a key even when it is
  // brought new. The two updates differ from adding: there a leading space or an ending newline is
  // not trimmed but refused.
  for (const auto& c : std::vector<Case>{
           {"add_zezarir_key", {{"name", "A"}, {"key", "zk_live 4f2a"}}},
           {"add_zezarir_key", {{"name", "A"}, {"key", "https://app.zezarir.com/settings/api"}}},
           {"add_zezarir_key", {{"name", "A"}, {"key", "zk\u00a0live"}}},
           {"update_zezarir_key", {{"id", "k1"}, {"change", {{"key", " " + value}}}}},
           {"update_zezarir_key", {{"id", "k1"}, {"change", {{"key", value + "\n"}}}}},
       }) {
    SCOPED_TRACE(c.arguments.dump());
    // These arguments fit the schema, so they fail with the application's own sentence and not
    // with -32602.
    EXPECT_EQ(failure(c.tool, c.arguments), not_a_key);
  }
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced_since().empty());
  // Neither the key that was accepted and sent nor one refused for its form may end up in the log.
  EXPECT_EQ(log_text().find(value), std::string::npos);
  EXPECT_EQ(log_text().find("zk_live 4f2a"), std::string::npos);
}

TEST_F(ZezarirTools, a_key_change_sends_only_its_parts_and_removal_and_sync_answer_as_the_server_did) {
  fake().route("GET", "/v1/orgs/o1/zezarir/keys", Reply::json(200, R"({"keys":[]})"));
  fake().route("PUT", "/v1/orgs/o1/zezarir/keys/k%2F1", Reply::json(200, key("k/1").dump()));
  // Two replies for one route are given in turn: the first removal meets the 204, the second the
  // 404. A key already gone is thus answered as `removed: false` rather than as a failure.
  fake().route("DELETE", "/v1/orgs/o1/zezarir/keys/k1", {Reply::no_content(), Reply::refusal(404, "no such key")});
  fake().route("POST", "/v1/orgs/o1/zezarir/keys/k1/sync", Reply::json(200, key("k1", "refused").dump()));

  EXPECT_EQ(answer("list_zezarir_keys", Json::object()).dump(), R"({"keys":[]})");
  // An empty change and a null name both send `{}`. The last one shows that `publishes: false` is
  // a value to send, not an absence, and that the fields go out in the record's order, name first.
  for (const Json& change : {Json::object(), Json{{"name", nullptr}}, Json{{"publishes", false}, {"name", "EU"}}})
    answer("update_zezarir_key", {{"id", "k/1"}, {"change", change}});
  EXPECT_EQ(answer("remove_zezarir_key", {{"id", "k1"}}).dump(), R"({"removed":true})");
  EXPECT_EQ(answer("remove_zezarir_key", {{"id", "k1"}}).dump(), R"({"removed":false})");
  EXPECT_EQ(answer("sync_zezarir_key", {{"id", "k1"}})["status"], "refused");

  std::vector<std::string> sent;
  // Method, target and body are joined by spaces, so a request without a body ends in a space
  // below, as the GET and the DELETEs do; the sync sends `{}`.
  for (const auto& r : fake().requests()) sent.push_back(r.method + " " + r.target + " " + r.body);
  EXPECT_EQ(sent, (std::vector<std::string>{
                      "GET /v1/orgs/o1/zezarir/keys ",
                      "PUT /v1/orgs/o1/zezarir/keys/k%2F1 {}",
                      "PUT /v1/orgs/o1/zezarir/keys/k%2F1 {}",
                      R"(PUT /v1/orgs/o1/zezarir/keys/k%2F1 {"name":"EU","publishes":false})",
                      "DELETE /v1/orgs/o1/zezarir/keys/k1 ",
                      "DELETE /v1/orgs/o1/zezarir/keys/k1 ",
                      "POST /v1/orgs/o1/zezarir/keys/k1/sync {}",
                  }));
  const std::string both = R"(["settings","channels"])";
  // Three updates and two removals announce both topics, even the removal that found nothing; the
  // sync announces settings alone and the listing nothing.
  EXPECT_EQ(announced_since(), (std::vector<std::string>{both, both, both, both, both, R"(["settings"])"}));

  fake().forget_requests();
  // In turn: an unknown member inside `change`, no `change`, an unknown member beside the id, no
  // name, and an id that is a number.
  for (const auto& [tool, arguments] : std::vector<std::pair<const char*, Json>>{
           {"update_zezarir_key", {{"id", "k1"}, {"change", {{"value", "x"}}}}},
           {"update_zezarir_key", {{"id", "k1"}}},
           {"remove_zezarir_key", {{"id", "k1"}, {"force", true}}},
           {"add_zezarir_key", {{"key", "zk"}}},
           {"sync_zezarir_key", {{"id", 1}}},
       })
    EXPECT_EQ(ask(tool, arguments).error().code, -32602) << tool << " " << arguments.dump();
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(ZezarirTools, the_owner_is_read_by_its_kind_and_sent_whole_or_null) {
  fake().route("PUT", "/v1/orgs/o1/zezarir/accounts/a%201/owner", Reply::json(200, account("a 1").dump()));
  struct Case {
    Json arguments;
    const char* body;
  };
  // Owner left out and owner null send the same body. An org owner drops the stray memberId, and a
  // member owner is written kind first whatever order it came in.
  for (const auto& c : std::vector<Case>{
           {{{"id", "a 1"}}, R"({"owner":null})"},
           {{{"id", "a 1"}, {"owner", nullptr}}, R"({"owner":null})"},
           {{{"id", "a 1"}, {"owner", {{"kind", "org"}, {"memberId", "u1"}}}}, R"({"owner":{"kind":"org"}})"},
           {{{"id", "a 1"}, {"owner", {{"memberId", "u1"}, {"kind", "member"}}}},
            R"({"owner":{"kind":"member","memberId":"u1"}})"},
       }) {
    SCOPED_TRACE(c.arguments.dump());
    EXPECT_EQ(answer("set_zezarir_account_owner", c.arguments)["id"], "a 1");
    auto sent = fake().requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, c.body);
    // Without this the next case would find two requests and fail its size check.
    fake().forget_requests();
    EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["settings","channels"])"});
  }

  // A member without an id, a bare string, an unknown kind, an owner with no kind, and no account
  // id.
  for (const Json& refused : {Json{{"id", "a1"}, {"owner", {{"kind", "member"}}}}, Json{{"id", "a1"}, {"owner", "org"}},
                              Json{{"id", "a1"}, {"owner", {{"kind", "team"}}}},
                              Json{{"id", "a1"}, {"owner", Json::object()}}, Json{{"owner", nullptr}}}) {
    auto result = ask("set_zezarir_account_owner", refused);
    ASSERT_FALSE(result) << refused.dump();
    EXPECT_EQ(result.error().code, -32602);
  }
  EXPECT_TRUE(fake().requests().empty());

  fake().route("PUT", "/v1/orgs/o1/zezarir/accounts/a2/owner", Reply::refusal(403, "Only an admin may give it away"));
  EXPECT_EQ(failure("set_zezarir_account_owner", {{"id", "a2"}, {"owner", {{"kind", "org"}}}}),
            "Only an admin may give it away");
  // A refused change leaves nothing to refresh, so it is not announced, unlike a removal answered
  // by 404.
  EXPECT_TRUE(announced_since().empty());
}

}  // namespace
}  // namespace quorvel::mcp
