/*
 * Checks device naming and URL building as plain functions, then runs Cloud and the remote calls
 * against a fake API and a temporary folder. The session tests connect with a session text, take a
 * scope, set a route's reply and run one call to its end. They then compare what must agree
 * afterwards: the held session, the signed_in flag and session.json on disk. Several also count
 * requests, which shows whether a call was sent, shared or repeated.
 */
#include "transport/cloud.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include <boost/asio/use_future.hpp>

#include "remote/collection.hpp"
#include "transport/api.hpp"
#include "runtime/runtime.hpp"
#include "support/async.hpp"
#include "support/connection.hpp"
#include "support/fake_api.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using testing::FakeApi;
using testing::Reply;
using testing::run_task;

TEST(DeviceName, names_the_computer_after_its_host) {
  struct Case {
    std::string host, want;
  };
  // The lone byte E9 is not valid UTF-8 and comes out as U+FFFD, the bytes EF BF BD. Hosts that
  // trim or strip down to nothing lose the " on " as well. In the last case 11 characters of
  // prefix plus 89 of the 200 letters make exactly 100.
  std::vector<Case> cases{
      {"studio.local", "Quorvel on studio"},
      {"  studio  ", "Quorvel on studio"},
      {"box.local.local", "Quorvel on box"},
      {".local", "Quorvel"},
      {" \t ", "Quorvel"},
      {"", "Quorvel"},
      {"caf\xE9", "Quorvel on caf\xEF\xBF\xBD"},
      {std::string(200, 'h'), "Quorvel on " + std::string(89, 'h')},
  };
  for (const auto& c : cases) EXPECT_EQ(cloud::device_name(c.host), c.want) << c.host;
  // Cut by characters, never inside one.
  std::string name = cloud::device_name(std::string(50, 'x') + std::string(30, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
  // The prefix and 80 letters take 91 characters, so 9 of the 12 accented letters fit. Each is two
  // bytes, which makes the result 109 bytes long; a limit counted in bytes would have cut the
  // fifth one in half.
  EXPECT_EQ(name, "Quorvel on " + std::string(80, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
}

// Encoding works byte by byte, so one accented letter gives two escapes. Dot and tilde are escaped
// too, although URLs allow them bare, and an escaped slash keeps an id within one path segment.
TEST(Encode, encodes_all_but_letters_digits_dash_and_underscore) {
  EXPECT_EQ(remote::encode("a b/c.d"), "a%20b%2Fc%2Ed");
  EXPECT_EQ(remote::encode("A-z_09~"), "A-z_09%7E");
  EXPECT_EQ(remote::encode(""), "");
  EXPECT_EQ(remote::encode("\xC3\xA9?&="), "%C3%A9%3F%26%3D");
}

// A pair whose value is nullopt disappears with its name, and when no pair is left the question
// mark goes too. The remaining pairs keep their order.
TEST(PathWithQuery, leaves_out_pairs_without_a_value) {
  EXPECT_EQ(remote::path_with_query("/leads", {{"search", "x y"}, {"owner", std::nullopt}, {"limit", "50"}}),
            "/leads?search=x%20y&limit=50");
  EXPECT_EQ(remote::path_with_query("/leads", {{"owner", std::nullopt}}), "/leads");
  EXPECT_EQ(remote::path_with_query("/leads", {}), "/leads");
}

struct Lead {
  std::string id;
};
// nlohmann finds this by argument-dependent lookup when a reply is decoded into a Lead. at()
// throws if "id" is missing, so an object without it does not pass as an empty Lead.
void from_json(const json& j, Lead& l) { l.id = j.at("id").get<std::string>(); }

// Members are destroyed in reverse order, so the runtime outlives the fake API and the folder. The
// folder member copies its path from home and therefore has to be declared after it.
class CloudTest : public ::testing::Test {
 protected:
  runtime::Runtime rt{4};
  FakeApi fake;
  testing::TempHome home;
  fs::path folder = home.path();

  std::shared_ptr<Cloud> connect(const std::optional<std::string>& session_text) {
    return testing::connect(rt.executor(), fake.origin(), folder, session_text);
  }
};

TEST_F(CloudTest, refuses_a_scope_without_a_session_or_an_org) {
  auto out = connect(std::nullopt);
  EXPECT_FALSE(out->signed_in());
  EXPECT_FALSE(out->moving());
  EXPECT_EQ(out->scope().error().message, "You're signed out. Sign in again.");
  // A session without an org still counts as signed in and has a token; only scope() refuses it,
  // with a different sentence from the signed-out one.
  auto no_org = connect(R"({"token":"t","org":null})");
  EXPECT_TRUE(no_org->signed_in());
  EXPECT_EQ(no_org->scope().error().message, "Choose the org you work in first.");
  EXPECT_EQ(no_org->token(), "t");
  auto in = connect(R"({"token":"t","org":"a b/c.d"})");
  auto scope = in->scope();
  ASSERT_TRUE(scope.ok());
  EXPECT_EQ(scope->token, "t");
  EXPECT_EQ(scope->org, "a b/c.d");
  EXPECT_EQ(remote::org_path(*scope, "/leads"), "/v1/orgs/a%20b%2Fc%2Ed/leads");
  // Scopes are granted or refused from memory alone, so none of the above reached the server.
  EXPECT_TRUE(fake.requests().empty());
}

TEST_F(CloudTest, a_signed_out_answer_forgets_the_session_and_the_next_call_sends_nothing) {
  // An empty 401 body gets the application's own sentence, while a refusal's sentence is passed on
  // as it came. Both end the session alike.
  for (auto reply : {Reply::json(401, ""), Reply::refusal(401, "Your session ended.")}) {
    // The fake lives through both rounds, so the log is emptied for the count at the end to cover
    // one round only.
    fake.forget_requests();
    fake.route("GET", "/v1/orgs/o/leads", reply);
    auto cloud = connect(R"({"token":"t","org":"o"})");
    auto scope = cloud->scope();
    ASSERT_TRUE(scope.ok());
    auto out = run_task(rt.executor(), remote::get<json>(*scope, "/leads"));
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error().message, reply.body.empty() ? "You're signed out. Sign in again." : "Your session ended.");
    EXPECT_FALSE(cloud->signed_in());
    EXPECT_FALSE(cloud->session());
    EXPECT_FALSE(fs::exists(folder / "session.json"));
    EXPECT_EQ(cloud->scope().error().message, "You're signed out. Sign in again.");
    // One request in total: the 401 was not retried, and the scope refused afterwards sent
    // nothing.
    EXPECT_EQ(fake.requests().size(), 1u);
  }
}

TEST_F(CloudTest, a_shared_read_answered_signed_out_forgets_the_session_for_every_caller) {
  Reply held = Reply::json(401, "");
  // The reply is kept back until release("go"), which leaves the first read in flight while the
  // second one starts.
  held.hold = "go";
  fake.route("GET", "/v1/orgs/o/status", held);
  auto cloud = connect(R"({"token":"t","org":"o"})");
  auto scope = *cloud->scope();
  auto first = asio::co_spawn(rt.executor(), testing::as_optional(remote::get<json>(scope, "/status")), asio::use_future);
  // The first read must have reached the server before the second starts, so that there is a
  // request to join.
  ASSERT_TRUE(fake.wait_for_requests(1));
  auto second = asio::co_spawn(rt.executor(), testing::as_optional(remote::get<json>(scope, "/status")), asio::use_future);
  // Reads are shared by path and token, joined here by a newline. Releasing before the second read
  // is waiting could let the first finish alone; the second would then send its own request and
  // the count below would be 2.
  testing::eventually([&] { return cloud->client().in_flight().waiting("/v1/orgs/o/status\nt") == 1u; },
                      std::chrono::seconds(10), std::chrono::milliseconds(10));
  fake.release("go");
  for (auto* f : {&first, &second}) {
    auto out = f->get();
    ASSERT_TRUE(out && !out->ok());
    EXPECT_EQ(out->error().message, "You're signed out. Sign in again.");
  }
  EXPECT_EQ(fake.count("GET", "/v1/orgs/o/status"), 1u);
  EXPECT_FALSE(cloud->signed_in());
  EXPECT_FALSE(fs::exists(folder / "session.json"));
}

TEST_F(CloudTest, a_write_answered_signed_out_forgets_the_session_too) {
  fake.route("POST", "/v1/orgs/o/ideas", Reply::json(401, ""));
  auto cloud = connect(R"({"token":"t","org":"o"})");
  // A write goes through post rather than the shared read path, so its handling of a 401 is
  // checked separately.
  auto out = run_task(rt.executor(), remote::post<void>(*cloud->scope(), "/ideas", json::object()));
  ASSERT_FALSE(out.ok());
  EXPECT_FALSE(cloud->signed_in());
  EXPECT_FALSE(fs::exists(folder / "session.json"));
}

TEST_F(CloudTest, a_signed_out_answer_to_an_earlier_session_keeps_the_session_signed_in_since) {
  fake.route("GET", "/v1/orgs/o/runs", Reply::json(401, ""));
  fake.route("GET", "/v1/me", Reply::json(401, ""));
  auto cloud = connect(R"({"token":"old","org":"o"})");
  // A long run keeps the scope it started with while the member signs out and in again.
  auto old_scope = *cloud->scope();
  // Both kinds of scope carry the old token: the org scope leads to /v1/orgs/o/runs, the account
  // scope to /v1/me.
  auto old_account = *cloud->account_scope();
  const cloud::Saved fresh{"new", "o"};
  // Signing in again takes both steps, since hold() does not write the file and save() does not
  // change what the Cloud holds.
  ASSERT_TRUE(cloud->store().save(fresh).ok());
  cloud->hold(fresh);
  auto run = run_task(rt.executor(), remote::get<json>(old_scope, "/runs"));
  auto me = run_task(rt.executor(), remote::get<json>(old_account, "/me"));
  // The late calls still report being signed out, because their own token was refused; only the
  // newer session is left alone.
  for (const auto* out : {&run, &me}) {
    ASSERT_FALSE(out->ok());
    EXPECT_EQ(out->error().message, "You're signed out. Sign in again.");
  }
  EXPECT_TRUE(cloud->signed_in());
  EXPECT_EQ(cloud->token(), "new");
  EXPECT_TRUE(fs::exists(folder / "session.json"));
  // The same answer to a call of the session held forgets it.
  auto now = run_task(rt.executor(), remote::get<json>(*cloud->scope(), "/runs"));
  ASSERT_FALSE(now.ok());
  EXPECT_FALSE(cloud->signed_in());
  EXPECT_FALSE(fs::exists(folder / "session.json"));
}

TEST_F(CloudTest, not_found_with_a_refusal_is_nothing_and_without_one_a_failure) {
  auto cloud = connect(R"({"token":"t","org":"o"})");
  auto scope = *cloud->scope();
  fake.route("GET", "/v1/orgs/o/leads/x", Reply::refusal(404, "No such lead."));
  auto none = run_task(rt.executor(), remote::get<std::optional<Lead>>(scope, "/leads/x"));
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());
  // A refusal is a final answer, so the read is sent once.
  EXPECT_EQ(fake.count("GET", "/v1/orgs/o/leads/x"), 1u);
  // A 404 whose body is no refusal says nothing about the lead. It counts as a server failure, and
  // the two requests counted below show that the read was tried again.
  fake.route("GET", "/v1/orgs/o/leads/y", Reply::json(404, "<html>not here</html>"));
  auto failed = run_task(rt.executor(), remote::get<std::optional<Lead>>(scope, "/leads/y"));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message, "Quorvel's server failed (404 Not Found). Try again.");
  EXPECT_EQ(fake.count("GET", "/v1/orgs/o/leads/y"), 2u);
  fake.route("GET", "/v1/orgs/o/leads/z", Reply::json(200, R"({"id":"z"})"));
  auto found = run_task(rt.executor(), remote::get<std::optional<Lead>>(scope, "/leads/z"));
  ASSERT_TRUE(found.ok() && found->has_value());
  EXPECT_EQ((*found)->id, "z");
  EXPECT_TRUE(cloud->signed_in());
  EXPECT_TRUE(fs::exists(folder / "session.json"));
}

TEST_F(CloudTest, finishing_a_run_hands_a_conflict_back_apart_and_unsettled) {
  auto cloud = connect(R"({"token":"t","org":"o"})");
  fake.route("POST", "/v1/orgs/o/runs/r%201/finish", Reply::refusal(409, "The run is already finished."));
  auto out = run_task(rt.executor(), remote::collection::finish_run<json>(*cloud->scope(), "r 1"));
  ASSERT_TRUE(out.ok());
  // The 409 arrives as a successful result holding a Conflict, so callers must look at the variant
  // and not only at ok().
  ASSERT_TRUE(std::holds_alternative<remote::Conflict>(*out));
  EXPECT_EQ(std::get<remote::Conflict>(*out).message, "The run is already finished.");
  EXPECT_EQ(fake.requests().back().body, "{}");
  EXPECT_TRUE(cloud->signed_in());
}

TEST_F(CloudTest, routines_send_their_method_body_and_token_under_the_org) {
  auto cloud = connect(R"({"token":"tok","org":"o"})");
  auto scope = *cloud->scope();
  fake.route("PUT", "/v1/orgs/o/me/settings", Reply::json(200, R"({"id":"s"})"));
  fake.route("POST", "/v1/orgs/o/proposals/lease", Reply::no_content());
  fake.route("DELETE", "/v1/orgs/o/tags/t", Reply::no_content());
  auto put = run_task(rt.executor(), remote::put<Lead>(scope, "/me/settings", json{{"timeZone", "Europe/Paris"}}));
  ASSERT_TRUE(put.ok());
  auto req = fake.requests().back();
  EXPECT_EQ(req.method, "PUT");
  EXPECT_EQ(req.body, R"({"timeZone":"Europe/Paris"})");
  EXPECT_EQ(req.header("authorization"), "Bearer tok");
  // A 204 is a success without a value here, so ok() and has_value() have to be checked
  // separately.
  auto lease = run_task(rt.executor(), remote::post<remote::OrNoContent<Lead>>(scope, "/proposals/lease", json::object()));
  ASSERT_TRUE(lease.ok());
  EXPECT_FALSE(lease->has_value());
  EXPECT_TRUE(run_task(rt.executor(), remote::del(scope, "/tags/t")).ok());
  EXPECT_EQ(fake.requests().back().method, "DELETE");
}

TEST_F(CloudTest, an_empty_answer_is_nothing_only_to_a_call_that_asks_for_it) {
  auto cloud = connect(R"({"token":"t","org":"o"})");
  auto scope = *cloud->scope();
  // The two wrappers differ only for an empty body with a status other than 204: OrEmpty takes it
  // as nothing, OrNoContent as an unexpected shape. A body that is not JSON fails for both.
  struct Case {
    Reply reply;
    std::string or_empty;       // what OrEmpty<json> answers: the value, or the failure's sentence
    std::string or_no_content;  // the same for OrNoContent<json>, which stays as it was
  };
  // Turns a failure, a value or nothing into one string for comparing. Each return has to be a
  // std::string, or the lambda's return type could not be deduced.
  auto outcome = [](const auto& r) {
    if (!r.ok()) return r.error().message;
    return r->has_value() ? (*r)->dump() : std::string("nothing");
  };
  const std::vector<Case> cases{
      {Reply::no_content(), "nothing", "nothing"},
      {Reply::json(200, ""), "nothing", "the server answered 200 OK in an unexpected shape"},
      {Reply::json(202, ""), "nothing", "the server answered 202 Accepted in an unexpected shape"},
      {Reply::json(200, R"({"a":1})"), R"({"a":1})", R"({"a":1})"},
      {Reply::json(200, "<html>"), "the server answered 200 OK in an unexpected shape",
       "the server answered 200 OK in an unexpected shape"},
  };
  for (const auto& c : cases) {
    fake.route("POST", "/v1/orgs/o/x", c.reply);
    EXPECT_EQ(outcome(run_task(rt.executor(), remote::post<remote::OrEmpty<json>>(scope, "/x", json::object()))),
              c.or_empty)
        << c.reply.status << " " << c.reply.body;
    EXPECT_EQ(outcome(run_task(rt.executor(), remote::post<remote::OrNoContent<json>>(scope, "/x", json::object()))),
              c.or_no_content)
        << c.reply.status << " " << c.reply.body;
  }
  EXPECT_TRUE(cloud->signed_in());
}

TEST_F(CloudTest, a_session_file_that_cannot_be_read_starts_signed_out) {
  // A directory in the file's place makes reading fail whatever rights the test runs with;
  // removing read permission would not stop root.
  fs::create_directory(folder / "session.json");
  ::testing::internal::CaptureStderr();
  auto cloud = connect(std::nullopt);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(cloud->signed_in());
  EXPECT_EQ(err, "the session file " + (folder / "session.json").string() + " failed: Is a directory\n");
}

TEST_F(CloudTest, forgetting_fails_with_the_store_sentence_but_drops_the_session) {
  auto cloud = connect(R"({"token":"t","org":"o"})");
  // The swap comes after connect(), so the session is already in memory. The file placed inside
  // matters: an empty directory could still be removed by some calls, a filled one makes clearing
  // fail.
  fs::remove(folder / "session.json");
  fs::create_directory(folder / "session.json");
  std::ofstream(folder / "session.json" / "x") << "x";
  fake.route("GET", "/v1/orgs/o/me", Reply::json(401, ""));
  auto out = run_task(rt.executor(), remote::get<json>(*cloud->scope(), "/me"));
  ASSERT_FALSE(out.ok());
  // The store's failure takes the place of the signed-out sentence. The session is gone all the
  // same, since memory is reset before the store is cleared.
  EXPECT_TRUE(out.error().message.starts_with("the session file ")) << out.error().message;
  EXPECT_FALSE(cloud->signed_in());
  EXPECT_FALSE(cloud->session());
}

}  // namespace
}  // namespace quorvel
