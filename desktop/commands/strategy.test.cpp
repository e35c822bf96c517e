/*
 * Checks the strategy commands end to end against a fake server, and calls the service directly
 * where a command cannot set the input or the timing. Small helpers build the server's JSON, and
 * the expected answers are made by reading that JSON into the records and writing it out again.
 * The main fixture starts signed in before each test; the signed-out tests start their own
 * harness. Announcements add up over a test, so checks of their number depend on the order of the
 * calls.
 */
#include "commands/all.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <set>

#include <boost/asio/use_future.hpp>
#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "transport/cloud.hpp"
#include "core/json/codec.hpp"
#include "core/strategy/member.hpp"
#include "core/strategy/org.hpp"
#include "core/strategy/versions.hpp"
#include "headless_app.hpp"
#include "state/strategy.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"
#include "support/wait.hpp"

namespace quorvel::commands {
namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;
using testing::Reply;
using Strategy = core::strategy::org::Strategy;
using MemberStrategy = core::strategy::member::MemberStrategy;
namespace versions = core::strategy::versions;

// The session's org is "o 1", so this prefix also proves that the blank in the id is encoded in
// every path.
constexpr const char* prefix = "/v1/orgs/o%201";
constexpr const char* signed_out = "You're signed out. Sign in again.";

// Six pillars whose shares add up to far more than 100: a draft and a save are never checked.
const std::string org_doc =
    R"({"pillars":[{"id":"p1","share":200},{"id":"p2","share":200},{"id":"p3"},{"id":"p4"},{"id":"p5"},{"id":"p6"}],)"
    R"("style":{"avoid":["synergy"]}})";
const std::string own_doc = R"({"role":"CFO","expertise":["payroll"]})";
const std::string version = R"({"id":"v 3","number":3,"savedBy":"u1","savedAt":1792000000000})";

// The document goes in as raw text, which lets a test pass "{}" or a full document, or add text
// after the result to spoil it.
std::string versioned(const std::string& doc) { return R"({"strategy":)" + doc + R"(,"version":)" + version + "}"; }
std::string draft(const std::string& doc) {
  return R"({"strategy":)" + doc + R"(,"updatedBy":"u1","updatedAt":1792000000001})";
}
// One version on the page, with a next cursor that holds a blank.
std::string history(const std::string& doc) { return R"({"versions":[)" + versioned(doc) + R"(],"next":"c 2"})"; }

// What the page gets: the record read from the server's text, written whole.
template <class T>
std::string written(const std::string& text) {
  // The expected text comes from the same codec the app uses, so keys missing from the server's
  // text appear as the record writes them. A text that fails to read is reported by the EXPECT and
  // gives an empty string, as there is no value to write.
  auto value = core::json::read<T>(text);
  EXPECT_TRUE(value.ok()) << text;
  return value.ok() ? core::json::write_text(value.value()) : "";
}

class StrategyFixture : public ::testing::Test, protected testing::AppHarness {
 protected:
  void SetUp() override { start(R"({"token":"t-1","org":"o 1"})"); }

  std::size_t announcements() { return announced().size(); }
};

// The tests through the dispatch wait for the strategy commands' registration, which waits for the
// page's generated module to name the strategy records apart from the others of one name (Message)
// and each document's Versioned, Draft and History apart; the service's own tests run now.
using StrategyCommands = StrategyFixture;
using StrategyService = StrategyFixture;

// One row of the table: what is called, what must go over the wire, what the server replies and
// what must come back. The target includes the query, which the test cuts off again when it sets
// the route.
struct Sent {
  const char* command;
  json args;
  const char* method;
  std::string target;  // under the organisation's path
  Reply reply;
  std::string body;    // the request's, when it has one
  std::string answer;  // as the page gets it
  bool announces;
};

TEST_F(StrategyCommands, each_command_sends_exactly_its_request_and_answers_the_record) {
  using OrgDraft = versions::Draft<Strategy>;
  using OwnDraft = versions::Draft<MemberStrategy>;
  // Besides one row for each plain request, the table holds the edge cases of from: missing and
  // null both leave the parameter out, while an empty string is sent as from=. A delete or discard
  // answers null whether the server replies with no content, with {} or with an empty body.
  const std::vector<Sent> table{
      {"strategy", json::object(), "GET", "/strategy", Reply::json(200, versioned(org_doc)), "",
       written<versions::Versioned<Strategy>>(versioned(org_doc)), false},
      {"strategy_draft", json::object(), "GET", "/strategy/draft", Reply::json(200, draft(org_doc)), "",
       written<OrgDraft>(draft(org_doc)), false},
      {"save_strategy_draft", {{"strategy", json::parse(org_doc)}}, "PUT", "/strategy/draft",
       Reply::json(200, draft(org_doc)), written<Strategy>(org_doc), written<OrgDraft>(draft(org_doc)), true},
      {"discard_strategy_draft", json::object(), "DELETE", "/strategy/draft", Reply::no_content(), "", "null", true},
      {"save_strategy", {{"strategy", json::parse(org_doc)}}, "PUT", "/strategy", Reply::json(200, versioned(org_doc)),
       written<Strategy>(org_doc), written<versions::Versioned<Strategy>>(versioned(org_doc)), true},
      {"strategy_versions", json::object(), "GET", "/strategy/versions?limit=20", Reply::json(200, history(org_doc)),
       "", written<versions::History<Strategy>>(history(org_doc)), false},
      {"strategy_versions", {{"from", nullptr}}, "GET", "/strategy/versions?limit=20",
       Reply::json(200, history(org_doc)), "", written<versions::History<Strategy>>(history(org_doc)), false},
      {"strategy_versions", {{"from", "c 1/2"}}, "GET", "/strategy/versions?from=c%201%2F2&limit=20",
       Reply::json(200, history(org_doc)), "", written<versions::History<Strategy>>(history(org_doc)), false},
      {"strategy_versions", {{"from", ""}}, "GET", "/strategy/versions?from=&limit=20",
       Reply::json(200, history(org_doc)), "", written<versions::History<Strategy>>(history(org_doc)), false},
      {"delete_strategy_version", {{"id", "v/1 2"}}, "DELETE", "/strategy/versions/v%2F1%202", Reply::no_content(),
       "", "null", true},
      {"own_strategy", json::object(), "GET", "/me/strategy", Reply::json(200, versioned(own_doc)), "",
       written<versions::Versioned<MemberStrategy>>(versioned(own_doc)), false},
      {"own_strategy_draft", json::object(), "GET", "/me/strategy/draft", Reply::json(200, draft(own_doc)), "",
       written<OwnDraft>(draft(own_doc)), false},
      {"save_own_strategy_draft", {{"strategy", json::parse(own_doc)}}, "PUT", "/me/strategy/draft",
       Reply::json(200, draft(own_doc)), written<MemberStrategy>(own_doc), written<OwnDraft>(draft(own_doc)), true},
      {"discard_own_strategy_draft", json::object(), "DELETE", "/me/strategy/draft", Reply::json(200, "{}"), "",
       "null", true},
      {"save_own_strategy", {{"strategy", json::parse(own_doc)}}, "PUT", "/me/strategy",
       Reply::json(200, versioned(own_doc)), written<MemberStrategy>(own_doc),
       written<versions::Versioned<MemberStrategy>>(versioned(own_doc)), true},
      {"own_strategy_versions", json::object(), "GET", "/me/strategy/versions?limit=20",
       Reply::json(200, history(own_doc)), "", written<versions::History<MemberStrategy>>(history(own_doc)), false},
      {"own_strategy_versions", {{"from", "c 1/2"}}, "GET", "/me/strategy/versions?from=c%201%2F2&limit=20",
       Reply::json(200, history(own_doc)), "", written<versions::History<MemberStrategy>>(history(own_doc)), false},
      {"delete_own_strategy_version", {{"id", "v/1 2"}}, "DELETE", "/me/strategy/versions/v%2F1%202",
       Reply::json(200, ""), "", "null", true},
      {"member_strategy", {{"memberId", "u 1/2"}}, "GET", "/members/u%201%2F2/strategy",
       Reply::json(200, versioned(own_doc)), "", written<versions::Versioned<MemberStrategy>>(versioned(own_doc)),
       false},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(std::string(row.command) + " " + row.args.dump());
    // Each row starts with no recorded requests, so exactly one must be there after the call.
    fake().forget_requests();
    // The route is set for the path without its query. When there is no question mark, find
    // returns npos and substr keeps the whole target.
    const std::string path = std::string(prefix) + row.target.substr(0, row.target.find('?'));
    fake().route(row.method, path, row.reply);
    // Announcements are not cleared between rows, so each row compares with the number before its
    // own call.
    const auto before = announcements();

    auto answer = call(row.command, row.args);
    ASSERT_TRUE(answer.ok) << answer.sentence();
    // Compared as text, so the order of the keys counts and not just their values.
    EXPECT_EQ(answer.value.dump(), row.answer);
    auto requests = fake().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, row.method);
    // The full target is checked here, query included, because the route above says nothing about
    // limit or from.
    EXPECT_EQ(requests[0].target, std::string(prefix) + row.target);
    EXPECT_EQ(requests[0].body, row.body);
    EXPECT_EQ(requests[0].header("authorization"), "Bearer t-1");
    EXPECT_EQ(announced().size(), before + (row.announces ? 1 : 0));
  }
  // Saves, discards and deletes share one topic, for the organisation's document and the member's
  // alike.
  for (const auto& topics : announced()) EXPECT_EQ(topics, R"(["strategy"])");
}

// An empty document is still sent with all its keys, so the server gets the whole record rather
// than only the parts that were filled in. The two documents have different keys, hence the two
// lists below.
TEST_F(StrategyCommands, a_document_is_sent_with_every_key_in_its_order_even_when_empty) {
  fake().route("PUT", std::string(prefix) + "/strategy/draft", Reply::json(200, "null"));
  fake().route("PUT", std::string(prefix) + "/me/strategy", Reply::json(200, versioned("{}")));
  ASSERT_TRUE(call("save_strategy_draft", {{"strategy", json::object()}}).ok);
  ASSERT_TRUE(call("save_own_strategy", {{"strategy", json::object()}}).ok);

  auto keys = [](const std::string& body) {
    std::vector<std::string> out;
    // Kept in a local because items() only refers to the object it walks over. ordered_json
    // matters too: it gives the keys in the order of the text, where the plain type would sort
    // them.
    const auto sent = json::parse(body);
    for (const auto& [key, value] : sent.items()) out.push_back(key);
    return out;
  };
  auto requests = fake().requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(keys(requests[0].body), (std::vector<std::string>{"positioning", "audiences", "messaging", "pillars", "voice",
                                                              "style", "examples", "goals", "channels", "designSystem"}));
  EXPECT_EQ(keys(requests[1].body), (std::vector<std::string>{"role", "expertise", "facts", "goals", "orgPillars",
                                                              "pillars", "voice", "style", "examples", "instructions"}));
}

// For a draft, a body of null is a real answer meaning there is none. It is recognised with white
// space around it as well.
TEST_F(StrategyCommands, no_draft_is_null_and_a_save_answered_null_still_announces) {
  for (const char* body : {"null", " \n null \t"}) {
    fake().route("GET", std::string(prefix) + "/strategy/draft", Reply::json(200, body));
    fake().route("GET", std::string(prefix) + "/me/strategy/draft", Reply::json(200, body));
    for (const char* command : {"strategy_draft", "own_strategy_draft"}) {
      auto answer = call(command);
      ASSERT_TRUE(answer.ok) << command << ": " << answer.sentence();
      EXPECT_TRUE(answer.value.is_null()) << command;
    }
  }
  // Four reads have gone by and none of them may announce.
  EXPECT_TRUE(announced().empty());

  fake().route("PUT", std::string(prefix) + "/strategy/draft", Reply::json(200, "null"));
  fake().route("PUT", std::string(prefix) + "/me/strategy/draft", Reply::json(200, "null"));
  for (const char* command : {"save_strategy_draft", "save_own_strategy_draft"}) {
    auto answer = call(command, {{"strategy", json::object()}});
    ASSERT_TRUE(answer.ok) << command << ": " << answer.sentence();
    EXPECT_TRUE(answer.value.is_null()) << command;
  }
  // One announcement for each of the two saves, although neither got a draft back: the write
  // succeeded, so the pages have to read again.
  EXPECT_EQ(announced(), std::vector<std::string>(2, R"(["strategy"])"));

  // A draft without basedOn is written back with it null.
  fake().route("GET", std::string(prefix) + "/strategy/draft", Reply::json(200, draft("{}")));
  auto read = call("strategy_draft");
  ASSERT_TRUE(read.ok) << read.sentence();
  // at() throws when the key is missing, so this proves basedOn is written out and is null, not
  // merely absent.
  EXPECT_TRUE(read.value.at("basedOn").is_null());
}

// The same 404 means three things here. For a discard the wanted state is already reached, a draft
// read passes on the server's sentence, and an unknown version or member gets a fixed sentence
// instead of the server's.
TEST_F(StrategyCommands, not_found_is_done_for_a_discard_an_error_for_a_draft_read_and_unknown_for_a_version) {
  for (const char* path : {"/strategy/draft", "/me/strategy/draft"})
    fake().route("DELETE", std::string(prefix) + path, Reply::refusal(404, "No draft."));
  for (const char* command : {"discard_strategy_draft", "discard_own_strategy_draft"}) {
    auto answer = call(command);
    ASSERT_TRUE(answer.ok) << command << ": " << answer.sentence();
    EXPECT_TRUE(answer.value.is_null());
  }
  // Discarding a draft that was not there is announced like any other discard.
  EXPECT_EQ(announced(), std::vector<std::string>(2, R"(["strategy"])"));

  for (const char* path : {"/strategy/draft", "/me/strategy/draft"})
    fake().route("GET", std::string(prefix) + path, Reply::refusal(404, "No draft."));
  for (const char* command : {"strategy_draft", "own_strategy_draft"}) EXPECT_EQ(call(command).sentence(), "No draft.");

  for (const char* path : {"/strategy/versions/v9", "/me/strategy/versions/v9"})
    fake().route("DELETE", std::string(prefix) + path, Reply::refusal(404, "Not here."));
  for (const char* command : {"delete_strategy_version", "delete_own_strategy_version"}) {
    auto answer = call(command, {{"id", "v9"}});
    EXPECT_FALSE(answer.ok);
    // The server said "Not here.", which is replaced by a sentence that tells the user what was
    // not found.
    EXPECT_EQ(answer.sentence(), "No version of this strategy has that id.");
  }
  fake().route("GET", std::string(prefix) + "/members/u9/strategy", Reply::refusal(404, "No such member."));
  EXPECT_EQ(call("member_strategy", {{"memberId", "u9"}}).sentence(), "No member of this org has that id.");

  EXPECT_EQ(announced().size(), 2u) << "nothing but the two discards announced";
  // Only a 401 ends the session; after all these 404s the app is still signed in.
  EXPECT_TRUE(cloud().scope()) << "a not-found answer keeps the session";
}

// Whatever the status, from 400 to 500, the server's own message reaches the page, and a failed
// write leaves the list of announcements empty.
TEST_F(StrategyCommands, a_refused_write_answers_the_server_and_announces_nothing) {
  fake().route("PUT", std::string(prefix) + "/strategy", Reply::refusal(422, "At most 5 pillars."));
  fake().route("PUT", std::string(prefix) + "/me/strategy/draft", Reply::refusal(409, "Someone saved first."));
  fake().route("DELETE", std::string(prefix) + "/me/strategy/versions/v3", Reply::refusal(400, "That is the current one."));
  fake().route("DELETE", std::string(prefix) + "/strategy/draft", Reply::refusal(500, "down"));
  EXPECT_EQ(call("save_strategy", {{"strategy", json::object()}}).sentence(), "At most 5 pillars.");
  EXPECT_EQ(call("save_own_strategy_draft", {{"strategy", json::object()}}).sentence(), "Someone saved first.");
  EXPECT_EQ(call("delete_own_strategy_version", {{"id", "v3"}}).sentence(), "That is the current one.");
  EXPECT_EQ(call("discard_strategy_draft").sentence(), "down");
  EXPECT_EQ(fake().count("DELETE", std::string(prefix) + "/strategy/draft"), 1u) << "a DELETE is never retried";
  EXPECT_TRUE(announced().empty());
}

TEST_F(StrategyCommands, an_answer_of_another_shape_is_refused_with_its_status) {
  struct Row {
    const char* command;
    const char* path;
    std::string body;
  };
  // In order: an empty body, which is not the same as null; a draft without updatedAt; an unknown
  // basedOn beside a version; a missing strategy; text after the record; an unknown total; missing
  // versions; and a role that is a number.
  const std::vector<Row> table{
      {"strategy_draft", "/strategy/draft", ""},
      {"own_strategy_draft", "/me/strategy/draft", R"({"strategy":{},"updatedBy":"u1"})"},
      {"strategy", "/strategy", R"({"strategy":{},"version":null,"basedOn":"v1"})"},
      {"own_strategy", "/me/strategy", R"({"version":null})"},
      {"strategy", "/strategy", versioned("{}") + " x"},
      {"strategy_versions", "/strategy/versions", R"({"versions":[],"next":null,"total":0})"},
      {"own_strategy_versions", "/me/strategy/versions", R"({"next":null})"},
      {"member_strategy", "/members/u1/strategy", R"({"strategy":{"role":5}})"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(std::string(row.command) + ": " + row.body);
    fake().route("GET", std::string(prefix) + row.path, Reply::json(200, row.body));
    // member_strategy is the one command in this table that needs an argument. Without it the call
    // would fail before it sent anything, and the test would check the wrong sentence.
    auto answer = call(row.command, std::string(row.command) == "member_strategy" ? json{{"memberId", "u1"}} : json::object());
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.sentence(), "the server answered 200 OK in an unexpected shape");
  }
  // White space after a record is fine; a page without next is the last.
  fake().route("GET", std::string(prefix) + "/strategy", Reply::json(200, versioned("{}") + " \n"));
  EXPECT_TRUE(call("strategy").ok);
  fake().route("GET", std::string(prefix) + "/strategy/versions", Reply::json(200, R"({"versions":[]})"));
  auto last = call("strategy_versions");
  ASSERT_TRUE(last.ok) << last.sentence();
  // A missing next is filled in as null, so the page can always test the same key to see whether
  // there is more.
  EXPECT_EQ(last.value.dump(), R"({"versions":[],"next":null})");
}

// Goes to the service directly, since the commands always ask for 20 and could not reach the
// limits.
TEST_F(StrategyService, keeps_any_page_size_between_1_and_50) {
  fake().route("GET", std::string(prefix) + "/strategy/versions", Reply::json(200, R"({"versions":[]})"));
  fake().route("GET", std::string(prefix) + "/me/strategy/versions", Reply::json(200, R"({"versions":[]})"));
  // Values are pulled into the range instead of being refused: 0 becomes 1, 51 becomes 50, and so
  // does 4294967295, the largest 32-bit value.
  const std::vector<std::pair<std::uint32_t, std::string>> table{{0, "1"}, {1, "1"}, {20, "20"}, {50, "50"},
                                                                 {51, "50"}, {500, "50"}, {4294967295u, "50"}};
  for (const auto& [limit, sent] : table) {
    fake().forget_requests();
    // run_task finishes the first call before the second begins, so the two recorded requests have
    // a fixed order.
    ASSERT_TRUE(testing::run_task(app().executor(), state()->service<state::Strategy>().strategy_versions("c", limit)));
    ASSERT_TRUE(testing::run_task(app().executor(),
                                  state()->service<state::Strategy>().own_strategy_versions(std::nullopt, limit)));
    auto requests = fake().requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, std::string(prefix) + "/strategy/versions?from=c&limit=" + sent) << limit;
    EXPECT_EQ(requests[1].target, std::string(prefix) + "/me/strategy/versions?limit=" + sent) << limit;
  }
}

// Both commands need the organisation's document and the member's, and the table further down
// settles which error is told when one or both reads fail.
TEST_F(StrategyCommands, brief_and_check_text_read_both_documents_and_tell_the_org_failure_first) {
  fake().route("GET", std::string(prefix) + "/strategy", Reply::json(200, versioned(org_doc)));
  fake().route("GET", std::string(prefix) + "/me/strategy", Reply::json(200, versioned(own_doc)));

  auto brief = call("brief", {{"task", "member-post"}});
  ASSERT_TRUE(brief.ok) << brief.sentence();
  EXPECT_EQ(brief.value.at("task"), "member-post");
  // The role comes from the member's document and the avoided word from the organisation's, so the
  // brief really joins the two.
  EXPECT_EQ(brief.value.at("author").at("role"), "CFO");
  EXPECT_EQ(brief.value.at("style").at("avoid"), json::array({"synergy"}));
  auto requests = fake().requests();
  ASSERT_EQ(requests.size(), 2u);
  // Collected into a set because the two reads may arrive in either order.
  std::set<std::string> targets{requests[0].target, requests[1].target};
  EXPECT_EQ(targets, (std::set<std::string>{std::string(prefix) + "/strategy", std::string(prefix) + "/me/strategy"}));

  auto clean = call("check_text", {{"text", "Payroll closes on Friday."}, {"task", "member-post"}});
  ASSERT_TRUE(clean.ok) << clean.sentence();
  // A text with nothing to complain about gives an empty list, not null.
  EXPECT_EQ(clean.value, json::array());
  auto found = call("check_text", {{"text", "Real synergy here."}, {"task", "comment"}});
  ASSERT_TRUE(found.ok) << found.sentence();
  ASSERT_FALSE(found.value.empty());
  EXPECT_EQ(found.value[0].at("kind"), "avoided-word");
  // "Real " takes up positions 0 to 4, so the word starts at 5. It has seven letters and the end
  // is exclusive, which gives 12.
  EXPECT_EQ(found.value[0].at("span"), (json{{"from", 5}, {"to", 12}}));

  struct Row {
    Reply org;
    Reply own;
    std::string sentence;
  };
  // When both reads fail, the organisation's sentence is the one told. A read counts as failed
  // when its body cannot be read too: the last row answers 200 with "[]x".
  const std::vector<Row> table{
      {Reply::refusal(403, "Org says no."), Reply::refusal(403, "Member says no."), "Org says no."},
      {Reply::json(200, versioned("{}")), Reply::refusal(403, "Member says no."), "Member says no."},
      {Reply::refusal(403, "Org says no."), Reply::json(200, versioned("{}")), "Org says no."},
      {Reply::json(200, versioned("{}")), Reply::json(200, "[]x"), "the server answered 200 OK in an unexpected shape"},
  };
  for (const auto& row : table) {
    fake().route("GET", std::string(prefix) + "/strategy", row.org);
    fake().route("GET", std::string(prefix) + "/me/strategy", row.own);
    EXPECT_EQ(call("brief", {{"task", "reply"}}).sentence(), row.sentence);
    EXPECT_EQ(call("check_text", {{"text", "synergy"}, {"task", "org-post"}}).sentence(), row.sentence);
  }
  EXPECT_TRUE(announced().empty());
}

// The organisation's read fails at once while the member's is held open. The brief must not return
// before both have ended, even though its answer is already settled.
TEST_F(StrategyService, awaits_a_slow_member_read_after_a_fast_org_failure) {
  fake().route("GET", std::string(prefix) + "/strategy", Reply::refusal(403, "Org says no."));
  Reply slow = Reply::json(200, versioned(own_doc));
  // The reply stays at the gate named member until the test releases it, so the order of events
  // does not depend on the speed of the machine.
  slow.hold = "member";
  fake().route("GET", std::string(prefix) + "/me/strategy", slow);

  auto brief = state()->service<state::Strategy>().brief(core::strategy::brief::Task::comment);
  // Started on the app's executor with a future, so this thread stays free to watch the log and
  // open the gate while the brief is under way.
  auto pending = asio::co_spawn(app().executor(), testing::as_optional(std::move(brief)), asio::use_future);
  // Makes sure the member's request has reached the server; without this the later check could
  // pass simply because nothing had been sent yet.
  ASSERT_TRUE(fake().wait_for_holding(1, "member"));
  // The organisation's refusal has come back and been logged, and still the brief waits.
  ASSERT_TRUE(testing::eventually(
      [&] {
        // Either kind of log entry will do. The closing quote after /strategy picks out entries
        // where the path ends there, and leaving out /me/ keeps the member's own read from
        // matching.
        for (const char* event : {"api-answered", "api-failed"})
          for (const auto& entry : log_entries(event))
            if (entry.dump().find("/strategy\"") != std::string::npos && entry.dump().find("/me/") == std::string::npos)
              return true;
        return false;
      },
      10s, 5ms));
  // A wait of zero only asks whether the result is there. Timeout means that the brief is still
  // waiting, although the refusal is already in the log.
  EXPECT_EQ(pending.wait_for(0s), std::future_status::timeout);
  fake().release("member");
  auto result = pending.get();
  ASSERT_TRUE(result);
  ASSERT_FALSE(result->ok());
  // The member's read succeeded in the end, but the refusal that came first is still the result.
  EXPECT_EQ(result->error().message, "Org says no.");
  // The held request was waited for, not given up and sent again.
  EXPECT_EQ(fake().count("GET", std::string(prefix) + "/me/strategy"), 1u);
}

// Every row has one bad argument, and the sentence has to name both the argument and the command.
// Because arguments are read before any request, a mistake in them cannot lead to half a write.
TEST_F(StrategyCommands, arguments_are_read_before_anything_is_sent) {
  struct Row {
    const char* command;
    json args;
    std::string starts;
    std::vector<std::string> holds;
  };
  // Some rows sit at an edge: with both arguments missing, check_text names text, the first of the
  // two; a share of 256 is one more than 8 bits can hold; and an unknown key such as mood is
  // answered with the keys that would be accepted.
  const std::vector<Row> table{
      {"brief", {{"task", "post"}}, "invalid args `task` for command `brief`: ",
       {"post", "one of ", "`org-post`", "`member-post`", "`comment`", "`reply`"}},
      {"brief", {{"task", 3}}, "invalid args `task` for command `brief`: ", {"invalid type"}},
      {"check_text", json::object(), "invalid args `text` for command `check_text`: ",
       {"command check_text missing required key text"}},
      {"check_text", {{"task", "reply"}}, "invalid args `text` for command `check_text`: ",
       {"command check_text missing required key text"}},
      {"check_text", {{"text", 5}, {"task", "reply"}}, "invalid args `text` for command `check_text`: ",
       {"invalid type"}},
      {"check_text", {{"text", "x"}}, "invalid args `task` for command `check_text`: ",
       {"command check_text missing required key task"}},
      {"member_strategy", {{"memberId", nullptr}}, "invalid args `memberId` for command `member_strategy`: ",
       {"invalid type"}},
      {"save_own_strategy_draft", {{"strategy", {{"mood", "sunny"}}}},
       "invalid args `strategy` for command `save_own_strategy_draft`: ", {"mood", "role", "instructions"}},
      {"save_strategy", {{"strategy", {{"pillars", {{{"share", 256}}}}}}},
       "invalid args `strategy` for command `save_strategy`: ", {"256"}},
      {"save_strategy_draft", json::object(), "invalid args `strategy` for command `save_strategy_draft`: ",
       {"missing required key strategy"}},
      {"strategy_versions", {{"from", 7}}, "invalid args `from` for command `strategy_versions`: ", {"invalid type"}},
      {"delete_own_strategy_version", json::object(), "invalid args `id` for command `delete_own_strategy_version`: ",
       {"missing required key id"}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(std::string(row.command) + " " + row.args.dump());
    auto answer = call(row.command, row.args);
    EXPECT_FALSE(answer.ok);
    EXPECT_TRUE(answer.sentence().starts_with(row.starts)) << answer.sentence();
    // Only parts of the message are looked for, so its exact wording can change as long as these
    // pieces stay in it.
    for (const auto& part : row.holds) EXPECT_NE(answer.sentence().find(part), std::string::npos) << answer.sentence();
  }
  EXPECT_TRUE(fake().requests().empty());
}

// Every command with arguments it reads, for the signed-out and 401 tables.
const std::vector<std::pair<const char*, json>> every_command{
    {"check_text", {{"text", "x"}, {"task", "comment"}}},
    {"brief", {{"task", "org-post"}}},
    {"member_strategy", {{"memberId", "u2"}}},
    {"save_own_strategy_draft", {{"strategy", json::object()}}},
    {"discard_own_strategy_draft", json::object()},
    {"strategy_draft", json::object()},
    {"save_strategy_draft", {{"strategy", json::object()}}},
    {"discard_strategy_draft", json::object()},
    {"strategy", json::object()},
    {"save_strategy", {{"strategy", json::object()}}},
    {"strategy_versions", json::object()},
    {"delete_strategy_version", {{"id", "v1"}}},
    {"own_strategy", json::object()},
    {"own_strategy_draft", json::object()},
    {"save_own_strategy", {{"strategy", json::object()}}},
    {"own_strategy_versions", {{"from", "c"}}},
    {"delete_own_strategy_version", {{"id", "v1"}}},
};

// Has no SetUp, unlike the fixture above, so each test decides how the app starts.
class SignedOutFixture : public ::testing::Test, protected testing::AppHarness {};
using SignedOutStrategy = SignedOutFixture;

TEST_F(SignedOutStrategy, every_command_answers_the_scope_sentence_and_sends_nothing) {
  start(std::nullopt);
  // The number of commands registered for the strategy. It fails when an entry is dropped from the
  // table, and it has to be raised together with the table when a command is added.
  ASSERT_EQ(every_command.size(), 17u);
  // The arguments in the table are all readable, so the sentence can only come from the missing
  // session.
  for (const auto& [command, args] : every_command) EXPECT_EQ(call(command, args).sentence(), signed_out) << command;
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced().empty());
}

TEST_F(SignedOutStrategy, a_401_to_any_command_forgets_the_session_before_its_sentence) {
  for (const auto& [command, args] : every_command) {
    SCOPED_TRACE(command);
    // A new harness for each command, because the first 401 ends the session and the next command
    // would then stop before sending anything. The fixture's own harness is not started in this
    // test.
    testing::AppHarness harness;
    harness.start(R"({"token":"t-1","org":"o1"})");
    harness.fake().route("GET", "/v1/orgs/o1/strategy", Reply::refusal(401, "Session ended."));
    // Every method on every path answers 401, so whichever request a command makes, it meets the
    // ended session.
    for (const char* method : {"GET", "PUT", "DELETE"})
      for (const char* path : {"/me/strategy", "/strategy/draft", "/me/strategy/draft", "/strategy/versions",
                               "/me/strategy/versions", "/strategy/versions/v1", "/me/strategy/versions/v1",
                               "/members/u2/strategy", "/strategy"})
        harness.fake().route(method, std::string("/v1/orgs/o1") + path, Reply::refusal(401, "Session ended."));
    EXPECT_EQ(harness.call(command, args).sentence(), "Session ended.");
    // Both the session in memory and its file must be gone, or a restart would bring the ended
    // session back.
    EXPECT_FALSE(harness.cloud().scope());
    EXPECT_FALSE(std::filesystem::exists(harness.session_path()));
    // Taken as a number instead of assuming one request, since brief and check_text read two
    // documents.
    const auto sent = harness.fake().requests().size();
    EXPECT_EQ(harness.call(command, args).sentence(), signed_out);
    EXPECT_EQ(harness.fake().requests().size(), sent);
    // The table includes saves, deletes and discards; none of them may announce a change that the
    // server refused.
    EXPECT_TRUE(harness.announced().empty());
  }
}

}  // namespace
}  // namespace quorvel::commands
