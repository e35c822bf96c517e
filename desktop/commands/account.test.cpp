/*
 * Calls the account commands by name through the application harness, with a fake server behind
 * them. A test calls start() with a saved session or none, sets the replies, makes the call, and
 * then looks at the answer, the requests, the session and the announcements. The session lives
 * both in memory, seen through cloud(), and in the file at session_path(), so tests that change it
 * tend to check both. Bodies and files are compared as exact text, which makes key order part of
 * what is tested.
 */
#include "commands/all.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "transport/cloud.hpp"
#include "headless_app.hpp"
#include "schedule/local_time.hpp"
#include "support/app_harness.hpp"
#include "support/fake_api.hpp"
#include "support/images.hpp"
#include "support/wait.hpp"

namespace quorvel::commands {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using testing::Reply;
using testing::slurp;

const std::string ann = R"({"id":"u1","email":"ann@example.com","name":"Ann","pictureAt":null})";
const std::string ann_written = R"({"id":"u1","email":"ann@example.com","name":"Ann","pictureAt":null})";
const std::string two_orgs =
    R"({"orgs":[{"id":"o1","name":"One","role":"admin"},{"id":"o2","name":"Two","role":"member"}]})";
// Also compared with the file afterwards, to show that a refused command left it alone.
const std::string token_session = R"({"token":"t-old","org":"o1"})";

class AccountTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  // start() begins signed in with the token t-old in o1; start(std::nullopt) begins signed out.
  void start(std::optional<std::string> session_text = token_session) {
    AppHarness::start(std::move(session_text));
    // Sharing the time zone is answered, whatever it sends.
    fake().route("PUT", "/v1/orgs/o1/me/settings", Reply::json(200, "{}"));
    fake().route("PUT", "/v1/orgs/o2/me/settings", Reply::json(200, "{}"));
  }

  // The requests other than the time-zone share.
  std::vector<testing::Recorded> sent() {
    // The time-zone share is sent apart from the command under test, so leaving it out keeps the
    // counts and positions of the other requests steady.
    std::vector<testing::Recorded> out;
    for (auto& r : fake().requests())
        if (!r.target.ends_with("/me/settings")) out.push_back(std::move(r));
    return out;
  }
};

// The reply names o2 as the org, and o2 is kept although o1 comes first in the list.
TEST_F(AccountTest, signs_in_saves_the_session_and_announces_everything) {
  start(std::nullopt);
  fake().route("POST", "/v1/sessions", Reply::json(200, R"({"token":"t-new","user":)" + ann + R"(,"orgId":"o2"})"));
  fake().route("GET", "/v1/orgs", Reply::json(200, two_orgs));
  auto answer = call("sign_in", {{"email", "ann@example.com"}, {"password", "pw"}});
  ASSERT_TRUE(answer.ok) << answer.sentence();
  EXPECT_EQ(answer.value.dump(), R"({"user":)" + ann_written +
                                     R"(,"orgs":[{"id":"o1","name":"One","role":"admin"},{"id":"o2","name":"Two","role":"member"}],"org":"o2"})");
  auto requests = sent();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/v1/sessions");
  EXPECT_EQ(requests[0].body, R"({"email":"ann@example.com","password":"pw","device":"Quorvel on test"})");
  // The sign-in itself carries no token, while the list of orgs is already read with the new one.
  EXPECT_FALSE(requests[0].has("authorization"));
  EXPECT_EQ(requests[1].header("authorization"), "Bearer t-new");
  EXPECT_EQ(slurp(session_path()), R"({"token":"t-new","org":"o2"})");
  EXPECT_TRUE(cloud().signed_in());
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["everything"])"});
  EXPECT_EQ(writer_wakes(), 1);
  EXPECT_EQ(differ_wakes(), 1);
  auto logged = log_entries("signed-in");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0]["message"], "Working in o2");
  EXPECT_EQ(logged[0]["context"].dump(), R"({"org":"o2"})");
  // A machine may have no zone to report. When it has one, the share may arrive after the answer,
  // so the test waits for a third request after the two checked above.
  if (auto zone = schedule::system_time_zone()) {
    ASSERT_TRUE(fake().wait_for_requests(3));
    EXPECT_EQ(fake().requests().back().body, json({{"timeZone", *zone}}).dump());
  }
}

// A 401 here speaks of the password typed and not of the session held, so the old token stays in
// memory and on disk.
TEST_F(AccountTest, a_refused_sign_in_changes_nothing) {
  start();
  fake().route("POST", "/v1/sessions", Reply::refusal(401, "Wrong e-mail or password."));
  auto answer = call("sign_in", {{"email", "a@b.c"}, {"password", "bad"}});
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.sentence(), "Wrong e-mail or password.");
  EXPECT_EQ(slurp(session_path()), token_session);
  EXPECT_TRUE(cloud().signed_in());
  EXPECT_TRUE(announced().empty());
  EXPECT_EQ(writer_wakes(), 0);
}

// The server accepts the sign-in but the session can't be written. The new token must then not
// stay in memory either, or the device would work under a session that its file doesn't have.
TEST_F(AccountTest, a_session_that_cannot_be_saved_leaves_the_device_as_it_was) {
  start(std::nullopt);
  fs::create_directory(session_path().string() + ".partial");  // the save's rename source cannot be made
  fake().route("POST", "/v1/sessions", Reply::json(200, R"({"token":"t-new","user":)" + ann + "}"));
  auto answer = call("sign_in", {{"email", "a@b.c"}, {"password", "pw"}});
  EXPECT_FALSE(answer.ok);
  EXPECT_TRUE(answer.sentence().starts_with("the session file ")) << answer.sentence();
  EXPECT_FALSE(cloud().signed_in());
  EXPECT_FALSE(cloud().token().has_value());
  EXPECT_TRUE(announced().empty());
}

// The sign-in reply names no org and the list that would supply one fails with 503. The command
// reports the failure, yet the token is already saved, with a null org to be settled later.
TEST_F(AccountTest, a_sign_in_whose_orgs_fail_stays_signed_in) {
  start(std::nullopt);
  fake().route("POST", "/v1/sessions", Reply::json(200, R"({"token":"t-new","user":)" + ann + "}"));
  fake().route("GET", "/v1/orgs", Reply::refusal(503, "down"));
  auto answer = call("sign_in", {{"email", "a@b.c"}, {"password", "pw"}});
  EXPECT_FALSE(answer.ok);
  EXPECT_TRUE(cloud().signed_in());
  EXPECT_EQ(slurp(session_path()), R"({"token":"t-new","org":null})");
  EXPECT_TRUE(announced().empty());
}

// Being signed out is known locally, so the answer needs no server.
TEST_F(AccountTest, account_reports_signed_out_without_a_request) {
  start(std::nullopt);
  auto answer = call("account");
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(answer.value.dump(), R"({"state":"signed-out"})");
  EXPECT_TRUE(fake().requests().empty());
}

// The saved org "gone" isn't among o1 and o2, so the first listed one replaces it in the answer
// and in the file.
TEST_F(AccountTest, account_settles_on_the_first_org_when_the_saved_one_was_left) {
  start(R"({"token":"t-old","org":"gone"})");
  fake().route("GET", "/v1/me", Reply::json(200, ann));
  fake().route("GET", "/v1/orgs", Reply::json(200, two_orgs));
  auto answer = call("account");
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(answer.value["state"], "signed-in");
  // The state has to be the first key of the answer, not merely present.
  EXPECT_EQ(answer.value.begin().key(), "state");
  EXPECT_EQ(answer.value["org"], "o1");
  EXPECT_EQ(slurp(session_path()), R"({"token":"t-old","org":"o1"})");
  EXPECT_EQ(fake().requests()[0].header("authorization"), "Bearer t-old");
}

// The saved org is still listed, so nothing has changed and the file must not be written again.
TEST_F(AccountTest, account_keeps_a_listed_org_without_writing_the_file) {
  start(R"({"token":"t-old","org":"o1"})");
  fs::permissions(folder(), fs::perms::owner_read | fs::perms::owner_exec);  // a write would fail
  fake().route("GET", "/v1/me", Reply::json(200, ann));
  fake().route("GET", "/v1/orgs", Reply::json(200, two_orgs));
  auto answer = call("account");
  // Restored before the assertion, which leaves the test when it fails and would leave the folder
  // read-only.
  fs::permissions(folder(), fs::perms::owner_all);
  ASSERT_TRUE(answer.ok) << answer.sentence();
  EXPECT_EQ(answer.value["org"], "o1");
}

// With an empty list there is no first org to fall back on: the org becomes null and the token
// stays.
TEST_F(AccountTest, account_with_no_org_left_clears_the_saved_one) {
  start(R"({"token":"t-old","org":"gone"})");
  fake().route("GET", "/v1/me", Reply::json(200, ann));
  fake().route("GET", "/v1/orgs", Reply::json(200, R"({"orgs":[]})"));
  auto answer = call("account");
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(answer.value.dump(), R"({"state":"signed-in","user":)" + ann_written + R"(,"orgs":[],"org":null})");
  EXPECT_EQ(slurp(session_path()), R"({"token":"t-old","org":null})");
}

// A connection dropped without an answer says nothing about the session, so the command succeeds
// with the state "unreachable" and keeps the token. Only a 401 ends the session, as the next test
// shows.
TEST_F(AccountTest, account_unreachable_keeps_the_session) {
  start();
  fake().route("GET", "/v1/me", Reply{.close_before_answer = true});
  fake().route("GET", "/v1/orgs", Reply::json(200, two_orgs));
  auto answer = call("account");
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(answer.value["state"], "unreachable");
  EXPECT_TRUE(answer.value["reason"].get<std::string>().starts_with("Quorvel couldn't reach its server")) << answer.value;
  EXPECT_TRUE(cloud().signed_in());
  EXPECT_TRUE(fs::exists(session_path()));
}

// The user and the orgs are read separately, and a 401 from one is enough even when the other
// succeeds. The first pass refuses the user, the second the orgs.
TEST_F(AccountTest, account_forgets_the_session_when_either_read_is_signed_out) {
  start();
  for (bool user_refused : {true, false}) {
    SCOPED_TRACE(user_refused);
    // The pass before has forgotten the session, so it is put back in the file and in memory.
    ASSERT_TRUE(cloud().store().save({"t-old", "o1"}).ok());
    cloud().hold({"t-old", "o1"});
    fake().route("GET", "/v1/me", user_refused ? Reply::refusal(401, "no") : Reply::json(200, ann));
    fake().route("GET", "/v1/orgs", user_refused ? Reply::json(200, two_orgs) : Reply::refusal(401, "no"));
    auto answer = call("account");
    ASSERT_TRUE(answer.ok);
    EXPECT_EQ(answer.value.dump(), R"({"state":"signed-out"})");
    EXPECT_FALSE(cloud().signed_in());
    EXPECT_FALSE(fs::exists(session_path()));
  }
}

// The request to end the session goes out with the old token, but signing out here doesn't depend
// on its answer: the file and the session in memory go either way.
TEST_F(AccountTest, signs_out_locally_even_when_the_server_is_unreachable) {
  start();
  fake().route("DELETE", "/v1/sessions/current", Reply{.close_before_answer = true});
  auto answer = call("sign_out");
  ASSERT_TRUE(answer.ok);
  EXPECT_TRUE(answer.value.is_null());
  EXPECT_EQ(fake().requests().at(0).header("authorization"), "Bearer t-old");
  EXPECT_FALSE(fs::exists(session_path()));
  EXPECT_FALSE(cloud().signed_in());
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["everything"])"});
  auto logged = log_entries("signed-out");
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.back()["message"], "Signed out");
  EXPECT_EQ(logged.back()["context"].dump(), R"({"org":null})");
}

// A change that carries a key the command doesn't take is refused as a whole before a request is
// made, even though its name would be valid.
TEST_F(AccountTest, updates_the_account_with_only_the_name_given) {
  start();
  fake().route("PUT", "/v1/me", Reply::json(200, R"({"id":"u1","email":"ann@example.com","name":"Annie"})"));
  auto refused = call("update_account", {{"change", {{"name", "A"}, {"email", "x"}}}});
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.sentence().starts_with("invalid args `change` for command `update_account`")) << refused.sentence();
  EXPECT_TRUE(fake().requests().empty());

  // An empty change is valid. It is sent as {} and announced like any other, so the two successful
  // calls give two requests and two announcements.
  auto empty = call("update_account", {{"change", json::object()}});
  ASSERT_TRUE(empty.ok) << empty.sentence();
  auto named = call("update_account", {{"change", {{"name", "Annie"}}}});
  ASSERT_TRUE(named.ok);
  EXPECT_EQ(named.value.dump(), R"({"id":"u1","email":"ann@example.com","name":"Annie","pictureAt":null})");
  auto requests = fake().requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].body, "{}");
  EXPECT_EQ(requests[1].body, R"({"name":"Annie"})");
  EXPECT_EQ(announced(), (std::vector<std::string>{R"(["settings","members"])", R"(["settings","members"])"}));
}

// The sentence for each call matters less here than what is sent and how the reply is unwrapped:
// {"sessions":[]} from the server becomes a bare [] in the answer.
TEST_F(AccountTest, password_and_sessions_calls_send_what_the_server_expects) {
  start();
  fake().route("PUT", "/v1/me/password", Reply::no_content());
  fake().route("GET", "/v1/sessions", Reply::json(200, R"({"sessions":[]})"));
  fake().route("DELETE", "/v1/sessions/a%2Fb", Reply::no_content());
  auto changed = call("change_password", {{"current", "old"}, {"password", "new"}});
  ASSERT_TRUE(changed.ok) << changed.sentence();
  EXPECT_TRUE(changed.value.is_null());
  auto listed = call("sessions");
  ASSERT_TRUE(listed.ok);
  EXPECT_EQ(listed.value.dump(), "[]");
  // The slash in the id has to travel as %2F; sent as it is, it would split the path into one more
  // segment.
  auto ended = call("end_session", {{"id", "a/b"}});
  ASSERT_TRUE(ended.ok) << ended.sentence();
  auto requests = fake().requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].body, R"({"current":"old","password":"new"})");
  EXPECT_EQ(requests[2].target, "/v1/sessions/a%2Fb");
  // Three calls have been made and only two announcements are expected.
  EXPECT_EQ(announced(), (std::vector<std::string>{R"(["settings"])", R"(["settings"])"}));

  fake().route("GET", "/v1/sessions",
               Reply::json(200, R"({"sessions":[{"id":"s1","device":"Quorvel on x","createdAt":1,"usedAt":2,"current":true}]})"));
  EXPECT_EQ(call("sessions").value.dump(),
            R"([{"id":"s1","device":"Quorvel on x","createdAt":1,"usedAt":2,"current":true}])");
}

// The payloads are well formed, so the sentence comes from having no session and not from an
// argument check. The table also takes in org commands that need a session, and none of them may
// reach the server.
TEST_F(AccountTest, account_calls_without_a_session_send_nothing) {
  start(std::nullopt);
  for (auto [name, payload] : std::vector<std::pair<std::string, json>>{
           {"update_account", {{"change", json::object()}}},
           {"change_password", {{"current", "a"}, {"password", "b"}}},
           {"sessions", json::object()},
           {"end_session", {{"id", "s"}}},
           {"org_members", {{"org", "o1"}}},
           {"invite", {{"org", "o1"}, {"email", "b@c.d"}, {"role", "member"}}},
           {"join_org", {{"code", "12345"}}},
           {"create_org", {{"name", "New"}}},
           {"switch_org", {{"org", "o1"}}},
       }) {
    auto answer = call(name, payload);
    EXPECT_FALSE(answer.ok) << name;
    EXPECT_EQ(answer.sentence(), "You're signed out. Sign in again.") << name;
  }
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced().empty());
}

// This request was made with the held token, so a 401 does end the session, unlike one that
// answers a sign-in. The server's own sentence is passed on.
TEST_F(AccountTest, a_signed_out_answer_forgets_the_session) {
  start();
  fake().route("GET", "/v1/sessions", Reply::refusal(401, "Your session ended."));
  auto answer = call("sessions");
  EXPECT_EQ(answer.sentence(), "Your session ended.");
  EXPECT_FALSE(cloud().signed_in());
  EXPECT_FALSE(fs::exists(session_path()));
}

// The org asked for is checked against the list just read, and a refusal must leave no trace: no
// write, no announcement and no log entry.
TEST_F(AccountTest, switching_to_a_foreign_org_leaves_the_session_file_untouched) {
  start();
  fake().route("GET", "/v1/me", Reply::json(200, ann));
  fake().route("GET", "/v1/orgs", Reply::json(200, two_orgs));
  // The write time catches a rewrite with the same bytes, which comparing the text would miss.
  auto before = fs::last_write_time(session_path());
  auto answer = call("switch_org", {{"org", "elsewhere"}});
  EXPECT_EQ(answer.sentence(), "You're not a member of that org.");
  EXPECT_EQ(slurp(session_path()), token_session);
  EXPECT_EQ(fs::last_write_time(session_path()), before);
  EXPECT_EQ(cloud().session()->org, "o1");
  EXPECT_TRUE(announced().empty());
  EXPECT_TRUE(log_entries("org-switched").empty());
}

// The second pass switches to the org already chosen. It still logs and announces, so there are
// two of each.
TEST_F(AccountTest, switching_saves_logs_and_announces_everything_even_to_the_same_org) {
  start();
  fake().route("GET", "/v1/me", Reply::json(200, ann));
  fake().route("GET", "/v1/orgs", Reply::json(200, two_orgs));
  for (std::string org : {"o2", "o2"}) {
    auto answer = call("switch_org", {{"org", org}});
    ASSERT_TRUE(answer.ok) << answer.sentence();
    EXPECT_EQ(answer.value["org"], org);
    EXPECT_EQ(slurp(session_path()), R"({"token":"t-old","org":"o2"})");
  }
  EXPECT_EQ(announced(), std::vector<std::string>(2, R"(["everything"])"));
  EXPECT_EQ(log_entries("org-switched").size(), 2u);
  // Switching wakes no writer, where signing in wakes it once.
  EXPECT_EQ(writer_wakes(), 0);
}

// o1 is listed and already chosen, so only the user read stands in the way. Its 401 ends the
// session before the switch is considered.
TEST_F(AccountTest, entering_an_org_settles_the_account_read_first) {
  start();
  fake().route("GET", "/v1/me", Reply::refusal(401, "Signed out elsewhere."));
  fake().route("GET", "/v1/orgs", Reply::json(200, two_orgs));
  EXPECT_EQ(call("switch_org", {{"org", "o1"}}).sentence(), "Signed out elsewhere.");
  EXPECT_FALSE(cloud().signed_in());
  EXPECT_FALSE(fs::exists(session_path()));
}

// Both commands take the id the server returns and then enter that org through the same membership
// check. Joining returns o2, which is listed; creating returns o3, which isn't.
TEST_F(AccountTest, joins_and_creates_orgs_with_the_code_or_name) {
  start();
  fake().route("POST", "/v1/invitations/accept", Reply::json(200, R"({"id":"o2","name":"Two","role":"member"})"));
  fake().route("POST", "/v1/orgs", Reply::json(200, R"({"id":"o3","name":"Three","role":"admin"})"));
  fake().route("GET", "/v1/me", Reply::json(200, ann));
  fake().route("GET", "/v1/orgs", Reply::json(200, two_orgs));
  auto joined = call("join_org", {{"code", "12345"}});
  ASSERT_TRUE(joined.ok) << joined.sentence();
  EXPECT_EQ(joined.value["org"], "o2");
  EXPECT_EQ(sent()[0].body, R"({"code":"12345"})");
  EXPECT_EQ(log_entries("org-joined").size(), 1u);

  // Cleared so that the first request sent from here on is the one that creates the org.
  fake().forget_requests();
  // The new organisation is not yet listed: this device keeps its choice.
  auto created = call("create_org", {{"name", "Three"}});
  EXPECT_EQ(created.sentence(), "You're not a member of that org.");
  EXPECT_EQ(sent()[0].body, R"({"name":"Three"})");
  EXPECT_EQ(slurp(session_path()), R"({"token":"t-old","org":"o2"})");
  // The single announcement belongs to the join; the refused entry into o3 adds none.
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["everything"])"});
}

// The lookup goes without the token even when one is held. A 401 therefore judges the code and not
// the session, which stays in memory and on disk.
TEST_F(AccountTest, looks_up_an_invitation_without_the_bearer_token) {
  start();
  fake().route("POST", "/v1/invitations/lookup", Reply::json(200, R"({"email":"b@c.d","hasAccount":false})"));
  auto answer = call("look_up_invitation", {{"code", "12345"}});
  ASSERT_TRUE(answer.ok);
  // The org and role left out of the reply appear as null in the answer.
  EXPECT_EQ(answer.value.dump(), R"({"email":"b@c.d","org":null,"role":null,"hasAccount":false})");
  EXPECT_FALSE(fake().requests()[0].has("authorization"));
  fake().route("POST", "/v1/invitations/lookup", Reply::refusal(401, "That code has expired."));
  EXPECT_EQ(call("look_up_invitation", {{"code", "1"}}).sentence(), "That code has expired.");
  EXPECT_TRUE(cloud().signed_in());
  EXPECT_TRUE(fs::exists(session_path()));
}

// No account exists for the address, so the code and password create one in a single request that
// also returns the session. The three requests are the lookup, the account and the list of orgs,
// with no sign-in in between.
TEST_F(AccountTest, accepting_for_a_new_address_creates_the_account) {
  start(std::nullopt);
  fake().route("POST", "/v1/invitations/lookup",
               Reply::json(200, R"({"email":"b@c.d","org":{"id":"o2","name":"Two"},"role":"member","hasAccount":false})"));
  fake().route("POST", "/v1/accounts", Reply::json(200, R"({"token":"t-new","user":)" + ann + R"(,"orgId":"o2"})"));
  fake().route("GET", "/v1/orgs", Reply::json(200, two_orgs));
  auto answer = call("accept_invitation", {{"code", "12345"}, {"password", "pw"}});
  ASSERT_TRUE(answer.ok) << answer.sentence();
  EXPECT_EQ(answer.value["org"], "o2");
  auto requests = sent();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].target, "/v1/accounts");
  EXPECT_EQ(requests[1].body, R"({"code":"12345","password":"pw","device":"Quorvel on test"})");
  EXPECT_FALSE(requests[1].has("authorization"));
  EXPECT_EQ(fake().count("POST", "/v1/sessions"), 0u);
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["everything"])"});
  EXPECT_EQ(writer_wakes(), 1);
  EXPECT_EQ(differ_wakes(), 1);
}

// The lookup reports an account, so the password signs in to it. If the invitation names an org,
// the code is then accepted and the device enters o2; if not, nothing is accepted and it settles
// on o1, the first listed.
TEST_F(AccountTest, accepting_for_an_existing_account_signs_in_and_joins_when_an_org_is_named) {
  start(std::nullopt);
  for (bool names_org : {true, false}) {
    SCOPED_TRACE(names_org);
    // The first pass ends signed in, so the session is dropped to start the second one signed out.
    ASSERT_TRUE(cloud().forget_session().ok());
    std::string org = names_org ? R"({"id":"o2","name":"Two"})" : "null";
    fake().route("POST", "/v1/invitations/lookup", Reply::json(200, R"({"email":"b@c.d","org":)" + org + R"(,"hasAccount":true})"));
    fake().route("POST", "/v1/sessions", Reply::json(200, R"({"token":"t-new","user":)" + ann + "}"));
    fake().route("GET", "/v1/orgs", Reply::json(200, two_orgs));
    fake().route("GET", "/v1/me", Reply::json(200, ann));
    fake().route("POST", "/v1/invitations/accept", Reply::json(200, R"({"id":"o2","name":"Two","role":"member"})"));
    auto answer = call("accept_invitation", {{"code", "12345"}, {"password", "pw"}});
    ASSERT_TRUE(answer.ok) << answer.sentence();
    EXPECT_EQ(answer.value["org"], names_org ? "o2" : "o1");
    auto requests = sent();
    // The caller gave only a code and a password; the address comes from the lookup.
    EXPECT_EQ(requests[1].body, R"({"email":"b@c.d","password":"pw","device":"Quorvel on test"})");
    EXPECT_EQ(fake().count("POST", "/v1/invitations/accept"), names_org ? 1u : 0u);
    // The log runs on across the passes while the requests are cleared at the end of each, hence
    // two entries in the second pass.
    EXPECT_EQ(log_entries("signed-in").size(), names_org ? 1u : 2u);
    fake().forget_requests();
  }
}

// The sign-in replaces t-old before the code is refused with 409. The command fails, but the
// device now holds t-new in o1, the first listed org, so the change is announced and logged all
// the same.
TEST_F(AccountTest, a_failed_join_after_the_sign_in_still_shows_the_new_session) {
  start();
  fake().route("POST", "/v1/invitations/lookup",
               Reply::json(200, R"({"email":"b@c.d","org":{"id":"o2","name":"Two"},"hasAccount":true})"));
  fake().route("POST", "/v1/sessions", Reply::json(200, R"({"token":"t-new","user":)" + ann + "}"));
  fake().route("GET", "/v1/orgs", Reply::json(200, two_orgs));
  fake().route("POST", "/v1/invitations/accept", Reply::refusal(409, "That code was already used."));
  auto answer = call("accept_invitation", {{"code", "12345"}, {"password", "pw"}});
  EXPECT_EQ(answer.sentence(), "That code was already used.");
  EXPECT_EQ(cloud().token(), "t-new");
  EXPECT_EQ(slurp(session_path()), R"({"token":"t-new","org":"o1"})");
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["everything"])"});
  EXPECT_EQ(log_entries("signed-in").size(), 1u);
}

// The sign-in inside an acceptance follows the same rule as a plain one: a wrong password doesn't
// cost the device the session it already has.
TEST_F(AccountTest, accepting_with_a_wrong_password_leaves_the_session) {
  start();
  fake().route("POST", "/v1/invitations/lookup", Reply::json(200, R"({"email":"b@c.d","hasAccount":true})"));
  fake().route("POST", "/v1/sessions", Reply::refusal(401, "Wrong e-mail or password."));
  EXPECT_EQ(call("accept_invitation", {{"code", "1"}, {"password", "x"}}).sentence(), "Wrong e-mail or password.");
  EXPECT_EQ(slurp(session_path()), token_session);
  EXPECT_TRUE(cloud().signed_in());
  EXPECT_TRUE(announced().empty());
}

// ok() says only that nothing failed. held tells whether there was a session to set the org on, so
// a caller has to check both; here no file may appear.
TEST_F(AccountTest, choosing_an_org_with_no_session_held_is_not_success) {
  start(std::nullopt);
  auto chosen = cloud().choose_org(std::string("o1"));
  ASSERT_TRUE(chosen.ok());
  EXPECT_FALSE(chosen->held);
  EXPECT_FALSE(fs::exists(session_path()));
}

// The picture.

void by_position(int x, int y, std::uint8_t rgba[4]) {
  // Red carries the column and green the row, both modulo 256, so a pixel of the result tells
  // which part of the picture it came from.
  rgba[0] = static_cast<std::uint8_t>(x % 256);
  rgba[1] = static_cast<std::uint8_t>(y % 256);
  rgba[2] = 90;
}

// Dismissing the dialog is a success with null, not an error. The test also pins the dialog's
// title, filter and single choice.
TEST_F(AccountTest, dismissing_the_picture_dialog_sends_nothing) {
  start();
  app().answer_next_open(std::nullopt);
  auto answer = call("pick_picture");
  ASSERT_TRUE(answer.ok);
  EXPECT_TRUE(answer.value.is_null());
  ASSERT_EQ(app().open_dialogs().size(), 1u);
  auto dialog = app().open_dialogs()[0];
  EXPECT_EQ(dialog.title, "Choose your picture");
  ASSERT_EQ(dialog.filters.size(), 1u);
  EXPECT_EQ(dialog.filters[0].label, "Images");
  EXPECT_EQ(dialog.filters[0].patterns, (std::vector<std::string>{"*.png", "*.jpg", "*.jpeg", "*.gif", "*.webp"}));
  EXPECT_FALSE(dialog.multiple);
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced().empty());
}

// The 1000 by 600 picture is cut to its middle 600 by 600 square and scaled to 512 by 512. The cut
// starts at (1000 - 600) / 2 = 200, and the tolerance of 8 leaves room for scaling and JPEG loss.
TEST_F(AccountTest, uploads_the_picked_image_as_a_full_chroma_square_jpeg) {
  start();
  fake().route("PUT", "/v1/me/picture",
               Reply::json(200, R"({"id":"u1","email":"ann@example.com","name":"Ann","pictureAt":1766300000000})"));
  auto file = folder() / "photo.png";
  std::ofstream(file, std::ios::binary) << testing::png(1000, 600, by_position);
  app().answer_next_open(std::vector<fs::path>{file});
  auto answer = call("pick_picture");
  ASSERT_TRUE(answer.ok) << answer.sentence();
  EXPECT_EQ(answer.value.dump(), R"({"id":"u1","email":"ann@example.com","name":"Ann","pictureAt":1766300000000})");
  auto requests = fake().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "PUT");
  EXPECT_EQ(requests[0].header("content-type"), "image/jpeg");
  EXPECT_EQ(requests[0].header("authorization"), "Bearer t-old");
  auto jpeg = testing::read_jpeg(requests[0].body);
  ASSERT_TRUE(jpeg.ok);
  EXPECT_EQ(jpeg.width, 512);
  EXPECT_EQ(jpeg.height, 512);
  // Colour is kept at full resolution, not halved as JPEG encoders often do.
  EXPECT_TRUE(jpeg.full_chroma);
  // The cut starts at x = 200: the left edge's red is near 200, not 0.
  EXPECT_NEAR(static_cast<unsigned char>(jpeg.rgb[0]), 200, 8);
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["settings","members"])"});
}

// The device is signed out on purpose: a file that passes the checks on content and size gets as
// far as the session check, so the signed-out sentence marks it as accepted.
TEST_F(AccountTest, a_picture_is_judged_by_content_then_size_then_session) {
  start(std::nullopt);
  auto write = [&](const std::string& name, const std::string& bytes) {
    auto path = folder() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  };
  auto png = testing::png(40, 30, by_position);
  // Brings a valid image to an exact byte count. The limit is 25 * 1024 * 1024 = 26,214,400 bytes,
  // so that size passes and one byte more is refused.
  auto padded = [&](std::size_t size) {
    std::string bytes = png;
    bytes.resize(size, '\0');  // after the image's end: read, then ignored by the decoder
    return bytes;
  };
  struct Case {
    fs::path path;
    std::string sentence;
  };
  const std::string signed_out = "You're signed out. Sign in again.";
  // Declares 60,000 * 60,000 = 3.6 billion pixels, far above the limit of 100 million, so a small
  // file is refused for its dimensions and not for its bytes.
  const auto huge = write("e.png", testing::png_declaring(60000, 60000));
  const Case cases[] = {
      {write("a.png", testing::jpeg(300, 200, by_position)), signed_out},  // the content decides
      {write("b.png", "not an image"), "That isn't a PNG, JPEG, GIF or WebP image."},
      {write("c.png", padded(26'214'400)), signed_out},
      {write("d.png", padded(26'214'401)), "A picture is at most 25 MB."},
      {huge, huge.string() + " is too large a picture: at most 100 million pixels"},
      {folder() / "missing.png", (folder() / "missing.png").string() + " can't be read: No such file or directory"},
  };
  // One dialog answer is queued for each case, as each call opens one dialog.
  for (const auto& c : cases) {
    app().answer_next_open(std::vector<fs::path>{c.path});
    auto answer = call("pick_picture");
    EXPECT_FALSE(answer.ok) << c.path;
    EXPECT_EQ(answer.sentence(), c.sentence) << c.path;
  }
  // A location the dialog could not make a local path (a remote share) carries the dialog's reason.
  app().answer_next_open_entries(std::vector<ChosenPath>{quorvel::core::fail(std::string(not_a_path))});
  EXPECT_EQ(call("pick_picture").sentence(), "could not use that file: URL is not a valid path");
  // Covers the whole table: no case, not even one that passed the picture checks, may have reached
  // the server.
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced().empty());
}

}  // namespace
}  // namespace quorvel::commands
