/*
 * Runs the key and account commands by name through the app harness, with a fake server answering,
 * and compares the answer, the request sent and the topics announced. A route has to be set before
 * the call that uses it, and setting it again replaces the earlier reply. sent() and
 * announced_since() report what has gathered since they were last asked, so each check covers only
 * the calls just made and the order of the checks matters. Answers are mostly compared as dumped
 * text, which makes key order part of what is tested.
 */
#include "commands/all.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/app_harness.hpp"
#include "support/fake_api.hpp"

namespace quorvel::commands {
namespace {

using json = nlohmann::ordered_json;
using testing::Reply;

// As the server sends it, with the optional fields left out. The commands answer with the longer
// form below, where those fields are present as null.
constexpr std::string_view account =
    R"({"id":"a1","platformId":"linkedin-1","platform":"linkedin","keyIds":[],"seenAt":1,"createdAt":2,"updatedAt":3})";
constexpr std::string_view account_written =
    R"({"id":"a1","platformId":"linkedin-1","platform":"linkedin","name":null,"username":null,"pictureUrl":null,)"
    R"("profileUrl":null,"connectionStatus":null,"owner":null,"keyIds":[],"seenAt":1,"createdAt":2,"updatedAt":3})";
constexpr std::string_view key =
    R"({"id":"k1","name":"Agency","hint":"zk_live_4f2a…9c","publishes":false,"status":"working","createdBy":"u1","createdAt":1,"updatedAt":2})";
// Differs from the server's form only by the added "syncedAt":null, which stands before createdBy.
constexpr std::string_view key_written =
    R"({"id":"k1","name":"Agency","hint":"zk_live_4f2a…9c","publishes":false,"status":"working","syncedAt":null,"createdBy":"u1","createdAt":1,"updatedAt":2})";
// Only the start of the sentence; the tests use starts_with, so what follows "from " is not pinned
// down.
constexpr std::string_view key_refused =
    "that does not look like a Zezarir API key: copy it from ";

class ZezarirTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  // The default session belongs to org "o", which is where the /v1/orgs/o/ in the targets comes
  // from. Passing nullopt starts the app signed out.
  void start(std::optional<std::string> session = R"({"token":"t","org":"o"})") { AppHarness::start(std::move(session)); }
  // Gives one line per request as method, target and body, then clears the list. A request without
  // a body still gets the space before it, so a plain GET reads "GET /v1/orgs/o/zezarir/accounts
  // \n". The requests are fetched before they are forgotten, or the result would be empty.
  std::string sent() {
    auto requests = fake().requests();
    std::string out;
    for (const auto& r : requests) out += r.method + " " + r.target + " " + r.body + "\n";
    fake().forget_requests();
    return out;
  }
};

TEST_F(ZezarirTest, lists_accounts_by_the_filter_given_in_order) {
  start();
  // The extra "more" key is there to show that unknown keys in the server's answer are ignored and
  // don't reach the caller.
  const std::string list = R"({"accounts":[)" + std::string(account) + R"(],"more":1})";
  struct Row {
    json filter;
    std::string target;
  };
  // A null filter field counts as not given. The query is built in a fixed order, platform before
  // key, though the third row gives key first, and values are percent-encoded: "k 1/2" becomes
  // k%201%2F2.
  for (const auto& [filter, target] : std::vector<Row>{
           {json::object(), "/v1/orgs/o/zezarir/accounts"},
           {{{"platform", nullptr}, {"key", nullptr}}, "/v1/orgs/o/zezarir/accounts"},
           {{{"key", "k 1/2"}, {"platform", "linkedin"}}, "/v1/orgs/o/zezarir/accounts?platform=linkedin&key=k%201%2F2"},
       }) {
    fake().route("GET", target, Reply::json(200, list));
    auto listed = call("zezarir_accounts", {{"filter", filter}});
    ASSERT_TRUE(listed.ok) << listed.sentence();
    EXPECT_EQ(listed.value.dump(), "[" + std::string(account_written) + "]");
    EXPECT_EQ(sent(), "GET " + target + " \n");
  }
  // An unknown filter key, a platform in the wrong case and a missing filter all fail while the
  // arguments are read, and the error names the argument.
  for (const json& refused : {json{{"filter", {{"team", "x"}}}}, json{{"filter", {{"platform", "LinkedIn"}}}}, json::object()})
    EXPECT_TRUE(call("zezarir_accounts", refused).sentence().starts_with("invalid args `filter`")) << refused.dump();
  // One account with a platform the app doesn't know makes the whole list fail, even though the
  // status is 200.
  fake().route("GET", "/v1/orgs/o/zezarir/accounts",
               Reply::json(200, R"({"accounts":[{"id":"a1","platformId":"x-1","platform":"x","keyIds":[],"seenAt":1,"createdAt":2,"updatedAt":3}]})"));
  EXPECT_EQ(call("zezarir_accounts", {{"filter", json::object()}}).sentence(),
            "the server answered 200 OK in an unexpected shape");
  // Listing changes nothing, so no topic goes out, whether the call succeeds or fails.
  EXPECT_TRUE(announced().empty());
}

TEST_F(ZezarirTest, says_whose_an_account_is_and_announces_settings_then_channels) {
  start();
  struct Row {
    json payload;
    std::string body;
  };
  // A missing owner and a null owner mean the same, and both send an explicit "owner":null to the
  // server. Compare update_zezarir_key, where a null field is dropped from the body.
  for (const auto& [payload, body] : std::vector<Row>{
           {{{"id", "a 1"}}, R"({"owner":null})"},
           {{{"id", "a 1"}, {"owner", nullptr}}, R"({"owner":null})"},
           {{{"id", "a 1"}, {"owner", {{"kind", "org"}}}}, R"({"owner":{"kind":"org"}})"},
       }) {
    fake().route("PUT", "/v1/orgs/o/zezarir/accounts/a%201/owner", Reply::json(200, std::string(account)));
    auto answer = call("set_zezarir_account_owner", payload);
    ASSERT_TRUE(answer.ok) << answer.sentence();
    EXPECT_EQ(answer.value.dump(), account_written);
    EXPECT_EQ(sent(), "PUT /v1/orgs/o/zezarir/accounts/a%201/owner " + body + "\n");
    EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["settings","channels"])"});
  }
  // The server's own sentence reaches the caller unchanged, and neither this refusal nor the
  // malformed owner after it announces anything.
  fake().route("PUT", "/v1/orgs/o/zezarir/accounts/a1/owner", Reply::refusal(403, "Only an admin can do that."));
  EXPECT_EQ(call("set_zezarir_account_owner", {{"id", "a1"}, {"owner", {{"kind", "org"}}}}).sentence(),
            "Only an admin can do that.");
  EXPECT_TRUE(call("set_zezarir_account_owner", {{"id", "a1"}, {"owner", {{"kind", "member"}}}})
                  .sentence()
                  .starts_with("invalid args `owner`"));
  EXPECT_TRUE(announced_since().empty());
}

TEST_F(ZezarirTest, chooses_only_a_listed_linkedin_account_matched_exactly) {
  start();
  // The command fetches the LinkedIn accounts first and writes the setting only if the id is among
  // them, so both routes are needed.
  fake().route("GET", "/v1/orgs/o/zezarir/accounts?platform=linkedin",
               Reply::json(200, R"({"accounts":[)" + std::string(account) + "]}"));
  fake().route("PUT", "/v1/orgs/o/me/settings",
               Reply::json(200, R"({"model":"claude-sonnet-5-5","effort":"high","autoReact":false,"autoRepost":false,)"
                                R"("scheduling":true,"advanced":false,"timeZone":"UTC","folders":[],"linkedinPlan":"free",)"
                                R"("pace":{"minGapMinutes":10,"maxGapMinutes":20,"strikes":0},"zezarirPlatform":"linkedin-1"})"));
  // These miss "linkedin-1" narrowly: one by case, one by platform, and "linkedin-12" because it
  // merely begins with the listed id. A prefix or case-blind comparison would let one of them
  // through.
  for (const char* other : {"LinkedIn-1", "twitter-1", "linkedin-12"}) {
    auto refused = call("set_zezarir_platform", {{"platformId", other}});
    EXPECT_TRUE(refused.sentence().starts_with("no key of the org reaches the LinkedIn account " + std::string(other)))
        << refused.sentence();
  }
  // The three refusals stop after the lookup; the settings are not written.
  EXPECT_EQ(fake().count("PUT", "/v1/orgs/o/me/settings"), 0u);
  auto chosen = call("set_zezarir_platform", {{"platformId", "linkedin-1"}});
  ASSERT_TRUE(chosen.ok) << chosen.sentence();
  EXPECT_EQ(chosen.value, json(nullptr));
  // The write comes last, after the list request, and carries only the changed setting rather than
  // the full settings the server answers with.
  EXPECT_EQ(fake().requests().back().body, R"({"zezarirPlatform":"linkedin-1"})");
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["settings"])"});
  // When the lookup itself is refused, that sentence is the result, not the one about no key
  // reaching the account.
  fake().route("GET", "/v1/orgs/o/zezarir/accounts?platform=linkedin", Reply::refusal(400, "Save a Zezarir key first."));
  EXPECT_EQ(call("set_zezarir_platform", {{"platformId", "linkedin-1"}}).sentence(), "Save a Zezarir key first.");
}

TEST_F(ZezarirTest, lists_connections_and_keys_as_bare_arrays) {
  start();
  // The server wraps the list in an object; the command hands over the bare array, with the
  // missing optional fields filled in as null.
  fake().route("GET", "/v1/orgs/o/zezarir/connections",
               Reply::json(200, R"({"connections":[{"platformId":"linkedin-1","displayName":"Ada"}]})"));
  EXPECT_EQ(call("zezarir_connections").value.dump(),
            R"([{"platformId":"linkedin-1","displayName":"Ada","username":null,"profileImageUrl":null,)"
            R"("profileUrl":null,"connectionStatus":null}])");
  fake().route("GET", "/v1/orgs/o/zezarir/keys", Reply::json(200, R"({"keys":[)" + std::string(key) + "]}"));
  EXPECT_EQ(call("zezarir_keys").value.dump(), "[" + std::string(key_written) + "]");
  // As with an unknown platform, a key status the app doesn't know fails the whole list instead of
  // being passed on.
  fake().route("GET", "/v1/orgs/o/zezarir/keys",
               Reply::json(200, R"({"keys":[{"id":"k1","name":"A","hint":"h","publishes":false,"status":"expired",)"
                                R"("createdBy":"u1","createdAt":1,"updatedAt":2}]})"));
  EXPECT_EQ(call("zezarir_keys").sentence(), "the server answered 200 OK in an unexpected shape");
  EXPECT_TRUE(announced().empty());
}

TEST_F(ZezarirTest, brings_a_key_in_trimmed_and_never_answers_or_logs_its_value) {
  start();
  const std::string added = R"({"key":)" + std::string(key) + R"(,"sameAs":[]})";
  fake().route("POST", "/v1/orgs/o/zezarir/keys", Reply::json(200, added));
  // Only the key is trimmed, of line breaks and tabs as well as spaces. The name is sent with its
  // spaces, as the body below shows.
  auto answer = call("add_zezarir_key", {{"name", " Agency "}, {"key", "\n zk_live_secret_value\t"}});
  ASSERT_TRUE(answer.ok) << answer.sentence();
  EXPECT_EQ(answer.value.dump(), R"({"key":)" + std::string(key_written) + R"(,"sameAs":[]})");
  EXPECT_EQ(sent(), R"(POST /v1/orgs/o/zezarir/keys {"name":" Agency ","key":"zk_live_secret_value"})" "\n");
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["settings"])"});
  // Searches the log for the bare value, so it would be found whatever text surrounds it.
  EXPECT_EQ(log_text().find("zk_live_secret_value"), std::string::npos);

  // An answer without "sameAs" is refused as misshapen, and then no topic is announced although
  // the server replied with success.
  fake().route("POST", "/v1/orgs/o/zezarir/keys", Reply::json(200, R"({"key":)" + std::string(key) + "}"));
  EXPECT_EQ(call("add_zezarir_key", {{"name", "A"}, {"key", "zk"}}).sentence(),
            "the server answered 200 OK in an unexpected shape");
  fake().forget_requests();
  EXPECT_TRUE(announced_since().empty());
}

// Starting signed out proves the order of the checks: the key's form is tested before the session,
// so a malformed key gets the key sentence and not the signed-out one.
TEST_F(ZezarirTest, refuses_a_key_that_does_not_look_like_one_before_anything_even_signed_out) {
  start(std::nullopt);
  // A colon and slashes, a space, a no-break space in UTF-8 and a tab inside the key: trimming the
  // ends would not remove them.
  for (const char* offered : {"https://zezarir.example/key", "zk live", "zk\xC2\xA0live", "zk\tlive"}) {
    EXPECT_TRUE(call("add_zezarir_key", {{"name", "A"}, {"key", offered}}).sentence().starts_with(key_refused)) << offered;
    EXPECT_TRUE(call("update_zezarir_key", {{"id", "k1"}, {"change", {{"key", offered}}}}).sentence().starts_with(key_refused))
        << offered;
  }
  // Trimmed when brought in, taken as given when changed.
  EXPECT_TRUE(call("update_zezarir_key", {{"id", "k1"}, {"change", {{"key", " zk"}}}}).sentence().starts_with(key_refused));
  // Once trimmed this key passes the check of its form, so the call gets as far as the missing
  // session.
  EXPECT_EQ(call("add_zezarir_key", {{"name", "A"}, {"key", " zk "}}).sentence(), "You're signed out. Sign in again.");
  EXPECT_EQ(call("add_zezarir_key", {{"name", "A"}, {"key", "  "}}).sentence(), "You're signed out. Sign in again.");
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(ZezarirTest, changes_removes_and_syncs_keys_with_their_topics) {
  start();
  fake().route("PUT", "/v1/orgs/o/zezarir/keys/k%2F1", Reply::json(200, std::string(key)));
  struct Row {
    json change;
    std::string body;
  };
  // Only fields given with a value are sent: a null name is left out, while false counts as a
  // value and stays. The body's order is name, key, publishes, whatever the order in the change,
  // and an empty change still sends {}.
  for (const auto& [change, body] : std::vector<Row>{
           {json::object(), "{}"},
           {{{"publishes", false}, {"name", nullptr}}, R"({"publishes":false})"},
           {{{"publishes", true}, {"key", "zk_new"}, {"name", "EU"}}, R"({"name":"EU","key":"zk_new","publishes":true})"},
       }) {
    auto changed = call("update_zezarir_key", {{"id", "k/1"}, {"change", change}});
    ASSERT_TRUE(changed.ok) << changed.sentence();
    EXPECT_EQ(changed.value.dump(), key_written);
    EXPECT_EQ(sent(), "PUT /v1/orgs/o/zezarir/keys/k%2F1 " + body + "\n");
    EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["settings","channels"])"});
  }
  // The hint is part of a key's answer but can't be changed; an unknown field is refused rather
  // than ignored.
  EXPECT_TRUE(call("update_zezarir_key", {{"id", "k1"}, {"change", {{"hint", "x"}}}}).sentence().starts_with("invalid args `change`"));

  // The two replies are used in turn, one for each delete below.
  fake().route("DELETE", "/v1/orgs/o/zezarir/keys/k1", {Reply::no_content(), Reply::refusal(404, "No such key.")});
  // True means the key was removed by this call, false that the server no longer had it. A 404 is
  // therefore a normal answer, and it announces the topics too, as the two entries below show.
  EXPECT_EQ(call("delete_zezarir_key", {{"id", "k1"}}).value, json(true));
  EXPECT_EQ(call("delete_zezarir_key", {{"id", "k1"}}).value, json(false));
  EXPECT_EQ(announced_since(), std::vector<std::string>(2, R"(["settings","channels"])"));
  // Any other refusal, such as this 403, is an error and announces nothing.
  fake().route("DELETE", "/v1/orgs/o/zezarir/keys/k2", Reply::refusal(403, "Only an admin can do that."));
  EXPECT_EQ(call("delete_zezarir_key", {{"id", "k2"}}).sentence(), "Only an admin can do that.");
  EXPECT_TRUE(announced_since().empty());
  fake().forget_requests();

  fake().route("POST", "/v1/orgs/o/zezarir/keys/k1/sync", Reply::json(200, std::string(key)));
  EXPECT_EQ(call("sync_zezarir_key", {{"id", "k1"}}).value.dump(), key_written);
  EXPECT_EQ(sent(), "POST /v1/orgs/o/zezarir/keys/k1/sync {}\n");
  // A sync announces settings alone, while changing or deleting a key also announces channels.
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["settings"])"});
}

}  // namespace
}  // namespace quorvel::commands
