/*
 * Runs the chat commands through the app harness, with a fake API giving the server's replies, and
 * checks the answers, the requests sent and the topics announced. Replies are written with few
 * keys and compared with the full form the commands write, mostly as dumped text, so key order
 * counts. Whether a chat is being answered comes from a set in the app's own state, which the
 * fixture changes directly. The last test builds its own harnesses, because it needs sessions that
 * the fixture's sign-in would rule out.
 */
#include "commands/all.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "agent/assistant.hpp"
#include "app_state.hpp"

#include "support/app_harness.hpp"
#include "support/fake_api.hpp"

namespace quorvel::commands {
namespace {

using json = nlohmann::ordered_json;
using testing::Reply;

// A chat and messages as the server sends them, with only their required keys and one of its own.
const json a_chat = {{"id", "c1"}, {"createdAt", 1}, {"updatedAt", 2}, {"pinned", true}};
// What the commands make of a_chat: the absent title becomes null, and the server's own "pinned"
// key is dropped.
const json written_chat = {{"id", "c1"}, {"title", nullptr}, {"createdAt", 1}, {"updatedAt", 2}};

// The server's short form of a message; written_message with the same arguments is the form
// expected back.
json message(const std::string& id, std::int64_t at) {
  return {{"id", id}, {"chatId", "c1"}, {"role", "user"}, {"text", "Hi"}, {"images", json::array()}, {"createdAt", at}};
}
// Keys stand in the order the commands write them, since tests compare dump() and ordered_json
// keeps insertion order. Moving a key here breaks those comparisons.
json written_message(const std::string& id, std::int64_t at) {
  return {{"id", id},           {"chatId", "c1"},      {"role", "user"},         {"text", "Hi"},
          {"toolInput", nullptr}, {"toolStatus", nullptr}, {"toolOutput", nullptr}, {"proposalId", nullptr},
          {"images", json::array()}, {"files", json::array()}, {"page", nullptr},     {"attachments", json::array()},
          {"compacted", nullptr}, {"createdAt", at}};
}

class ChatsTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  // The org in this session is the "o1" in the routed paths, and the token is what the
  // authorization header must carry.
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }

  // Puts a chat's id in the assistant's set, or takes it out, holding the assistant's lock for the
  // change. No agent has to run for a chat to read as being answered.
  void answering(const std::string& chat, bool on) {
    auto& assistant = *state()->assistant;
    std::lock_guard guard(assistant.lock);
    if (on) {
      assistant.answering_chats.insert(chat);
    } else {
      assistant.answering_chats.erase(chat);
    }
  }
};

TEST_F(ChatsTest, lists_starts_and_reads_chats_in_the_servers_order) {
  // Replies in a list are used up in order: the first "chats" call gets no chats, the second gets
  // two.
  fake().route("GET", "/v1/orgs/o1/chats", {Reply::json(200, R"({"chats":[]})"),
                                            Reply::json(200, json{{"chats", {a_chat, {{"id", "c0"}, {"title", "Old"}, {"createdAt", 0}, {"updatedAt", 0}}}}}.dump())});
  fake().route("POST", "/v1/orgs/o1/chats", Reply::json(201, a_chat.dump()));
  // The "session" key is the server's own; the answer expected below has only the chat, its
  // messages and "answering".
  fake().route("GET", "/v1/orgs/o1/chats/c1",
               Reply::json(200, json{{"chat", a_chat},
                                     {"messages", {message("m1", 3), message("m2", 4)}},
                                     {"session", {{"id", "s1"}, {"device", "Quorvel on box"}}}}
                                    .dump()));

  auto none = call("chats");
  ASSERT_TRUE(none.ok) << none.sentence();
  EXPECT_EQ(none.value, json::array());
  auto listed = call("chats");
  ASSERT_TRUE(listed.ok) << listed.sentence();
  EXPECT_EQ(listed.value.dump(),
            json::array({written_chat, {{"id", "c0"}, {"title", "Old"}, {"createdAt", 0}, {"updatedAt", 0}}}).dump());

  auto started = call("start_chat");
  ASSERT_TRUE(started.ok) << started.sentence();
  EXPECT_EQ(started.value.dump(), written_chat.dump());
  // The two list calls before this announced nothing, so the single topic comes from starting the
  // chat.
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["chats"])"});

  auto shown = call("chat", {{"id", "c1"}});
  ASSERT_TRUE(shown.ok) << shown.sentence();
  EXPECT_EQ(shown.value.dump(), json({{"chat", written_chat},
                                      {"messages", {written_message("m1", 3), written_message("m2", 4)}},
                                      {"answering", false}})
                                    .dump());

  auto requests = fake().requests();
  ASSERT_EQ(requests.size(), 4u);
  // Requests are kept in the order sent: 0 and 1 are the lists, 2 is the new chat, 3 the read of
  // c1. Starting a chat sends an empty JSON object, not an empty body.
  EXPECT_EQ(requests[2].body, "{}");
  for (const auto& r : requests) EXPECT_EQ(r.header("authorization"), "Bearer t");
}

TEST_F(ChatsTest, a_chat_reads_as_answering_while_its_id_is_in_the_set_and_an_unknown_one_as_null) {
  const json shown = {{"chat", a_chat}, {"messages", json::array()}};
  fake().route("GET", "/v1/orgs/o1/chats/c1", Reply::json(200, shown.dump()));
  // An id is percent-encoded into one path segment: "c/9 x" becomes "c%2F9%20x", so its slash
  // cannot split the path.
  fake().route("GET", "/v1/orgs/o1/chats/c%2F9%20x", Reply::refusal(404, "No such chat."));

  answering("c1", true);
  // c2 stays in the set while c1 is taken out, so the second read being false shows that only the
  // chat's own id counts.
  answering("c2", true);
  EXPECT_EQ(call("chat", {{"id", "c1"}}).value["answering"], true);
  answering("c1", false);
  EXPECT_EQ(call("chat", {{"id", "c1"}}).value["answering"], false);

  auto unknown = call("chat", {{"id", "c/9 x"}});
  // A 404 for a chat is a successful answer holding null, not a failure with the server's
  // sentence.
  ASSERT_TRUE(unknown.ok) << unknown.sentence();
  EXPECT_EQ(unknown.value, nullptr);
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o1/chats/c%2F9%20x"), 1u);
}

// The fake server sends all three messages each time, so the cut to the newest ones is made in the
// app. With "last" 2, m1 goes and m2, m3 keep their order; a number above the count gives
// everything, 0 gives an empty list, and null means no cut.
TEST_F(ChatsTest, a_chat_read_with_last_answers_only_its_newest_messages_in_order) {
  fake().route("GET", "/v1/orgs/o1/chats/c1",
               Reply::json(200, json{{"chat", a_chat}, {"messages", {message("m1", 3), message("m2", 4), message("m3", 5)}}}.dump()));
  const std::vector<std::pair<json, std::vector<std::string>>> cases = {
      {json{{"id", "c1"}, {"last", 2}}, {"m2", "m3"}},
      {json{{"id", "c1"}, {"last", 3}}, {"m1", "m2", "m3"}},
      {json{{"id", "c1"}, {"last", 50}}, {"m1", "m2", "m3"}},
      {json{{"id", "c1"}, {"last", 0}}, {}},
      {json{{"id", "c1"}, {"last", nullptr}}, {"m1", "m2", "m3"}},
  };
  for (const auto& [args, ids] : cases) {
    auto shown = call("chat", args);
    ASSERT_TRUE(shown.ok) << args.dump() << ": " << shown.sentence();
    std::vector<std::string> got;
    for (const auto& m : shown.value["messages"]) got.push_back(m["id"]);
    EXPECT_EQ(got, ids) << args.dump();
    EXPECT_EQ(shown.value["chat"].dump(), written_chat.dump());
  }
}

// The topic is tied to success: a refused start must not tell the page that the list of chats has
// changed.
TEST_F(ChatsTest, a_failed_start_or_list_answers_the_servers_sentence_and_announces_nothing) {
  fake().route("POST", "/v1/orgs/o1/chats", Reply::refusal(409, "Too many chats."));
  fake().route("GET", "/v1/orgs/o1/chats", Reply::refusal(404, "No such org."));
  EXPECT_EQ(call("start_chat").sentence(), "Too many chats.");
  EXPECT_EQ(call("chats").sentence(), "No such org.");
  EXPECT_TRUE(announced().empty());
}

// A null "after" and an empty "refresh" add nothing to the query, but an empty string is a value
// and goes out as "after=". The ids in "refresh" are joined by a comma, itself encoded, so t1 and
// t-2 become "t1%2Ct-2". "after" comes first in the query even when the page names it second.
TEST_F(ChatsTest, chat_changes_asks_with_only_the_keys_given) {
  struct Case {
    json since;
    std::string target;
  } cases[] = {
      {json::object(), "/v1/orgs/o1/chats/c1/messages"},
      {{{"after", nullptr}, {"refresh", json::array()}}, "/v1/orgs/o1/chats/c1/messages"},
      {{{"after", "m 1/2"}}, "/v1/orgs/o1/chats/c1/messages?after=m%201%2F2"},
      {{{"refresh", {"t1", "t-2"}}}, "/v1/orgs/o1/chats/c1/messages?refresh=t1%2Ct-2"},
      {{{"refresh", {"t1"}}, {"after", "m_1"}}, "/v1/orgs/o1/chats/c1/messages?after=m_1&refresh=t1"},
      {{{"after", ""}}, "/v1/orgs/o1/chats/c1/messages?after="},
  };
  // A tool's message carries the input, status and output that message() leaves out, so the loop
  // can check that they pass through.
  const json running = {{"id", "t1"},       {"chatId", "c1"},         {"role", "tool"},
                        {"text", "list_proposals"}, {"toolInput", {{"limit", 5}}}, {"toolStatus", "done"},
                        {"toolOutput", "[]"}, {"images", json::array()}, {"createdAt", 3}};
  fake().route("GET", "/v1/orgs/o1/chats/c1/messages",
               Reply::json(200, json{{"chat", a_chat}, {"messages", {running, message("m3", 4)}}}.dump()));
  answering("c1", true);
  for (const auto& c : cases) {
    // Clears the record so that each case can expect exactly one request, at index 0.
    fake().forget_requests();
    auto changes = call("chat_changes", {{"id", "c1"}, {"since", c.since}});
    ASSERT_TRUE(changes.ok) << c.since.dump() << ": " << changes.sentence();
    auto requests = fake().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, c.target) << c.since.dump();
    EXPECT_EQ(changes.value["chat"].dump(), written_chat.dump());
    EXPECT_EQ(changes.value["messages"][0]["toolStatus"], "done");
    EXPECT_EQ(changes.value["messages"][0]["toolOutput"], "[]");
    EXPECT_EQ(changes.value["messages"][1].dump(), written_message("m3", 4).dump());
    EXPECT_EQ(changes.value["answering"], true);
  }
}

// The id is in the answering set on purpose: the server's 404 still makes the whole answer null,
// rather than an object that says "answering".
TEST_F(ChatsTest, chat_changes_answers_null_for_an_unknown_chat) {
  fake().route("GET", "/v1/orgs/o1/chats/gone/messages", Reply::refusal(404, "No such chat."));
  answering("gone", true);
  auto changes = call("chat_changes", {{"id", "gone"}, {"since", {{"after", "m1"}}}});
  ASSERT_TRUE(changes.ok) << changes.sentence();
  EXPECT_EQ(changes.value, nullptr);
}

// "since" is read strictly: an unknown key, a wrong type, or a non-string inside "refresh" refuses
// all of it. "refresh" may not be null, although "after" may. The error names the outer argument
// "since", not the key inside it, and a call without an id is refused for "id".
TEST_F(ChatsTest, a_since_that_does_not_read_is_refused_before_anything_is_sent) {
  struct Case {
    json payload;
    std::string key;
  } cases[] = {
      {{{"id", "c1"}, {"since", {{"after", "m1"}, {"limit", 5}}}}, "since"},
      {{{"id", "c1"}, {"since", {{"refresh", nullptr}}}}, "since"},
      {{{"id", "c1"}, {"since", {{"after", 5}}}}, "since"},
      {{{"id", "c1"}, {"since", {{"refresh", {1}}}}}, "since"},
      {{{"id", "c1"}, {"since", nullptr}}, "since"},
      {{{"id", "c1"}}, "since"},
      {{{"since", json::object()}}, "id"},
  };
  for (const auto& c : cases) {
    auto refused = call("chat_changes", c.payload);
    EXPECT_FALSE(refused.ok) << c.payload.dump();
    EXPECT_TRUE(refused.sentence().starts_with("invalid args `" + c.key + "` for command `chat_changes`"))
        << c.payload.dump() << ": " << refused.sentence();
  }
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(ChatsTest, message_image_passes_the_servers_image_on_and_names_an_unknown_one) {
  // A long body shows that the image data comes through uncut; the server's "width" is left out of
  // the answer.
  const std::string data(100000, 'A');
  fake().route("GET", "/v1/orgs/o1/images/i%2F1%20a",
               Reply::json(200, json{{"mediaType", "image/png"}, {"data", data}, {"width", 3}}.dump()));
  fake().route("GET", "/v1/orgs/o1/images/x", Reply::refusal(404, "No such image."));
  fake().route("GET", "/v1/orgs/o1/images/half", Reply::json(200, R"({"mediaType":"image/gif"})"));

  auto image = call("message_image", {{"id", "i/1 a"}});
  ASSERT_TRUE(image.ok) << image.sentence();
  EXPECT_EQ(image.value.dump(), json({{"mediaType", "image/png"}, {"data", data}}).dump());
  // The sentence for a 404 is built from the id the page gave, while a reply without "data" counts
  // as an unexpected shape.
  EXPECT_EQ(call("message_image", {{"id", "x"}}).sentence(), "no image with id x");
  EXPECT_EQ(call("message_image", {{"id", "half"}}).sentence(), "the server answered 200 OK in an unexpected shape");
}

// A null "kind" counts as none given, and the search then asks for both ideas and publications.
// Both are refused here, yet the answer is an empty page and not a failure.
TEST_F(ChatsTest, search_references_searches_every_kind_without_a_kind_and_refuses_a_word_outside_the_eight) {
  fake().route("GET", "/v1/orgs/o1/ideas", Reply::refusal(400, "No ideas today."));
  fake().route("GET", "/v1/orgs/o1/publications", Reply::refusal(400, "No posts today."));
  for (const json& payload : {json{{"query", " "}}, json{{"query", " "}, {"kind", nullptr}, {"from", "i9"}}}) {
    fake().forget_requests();
    ::testing::internal::CaptureStderr();
    auto page = call("search_references", payload);
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(page.ok) << payload.dump() << ": " << page.sentence();
    EXPECT_EQ(page.value.dump(), R"({"found":[],"next":null})");
    std::vector<std::string> asked;
    // Only the path is kept, as the query is not what this test is about; sorting next makes the
    // check independent of which request went first.
    for (const auto& r : fake().requests()) asked.push_back(r.target.substr(0, r.target.find('?')));
    std::ranges::sort(asked);
    EXPECT_EQ(asked, (std::vector<std::string>{"/v1/orgs/o1/ideas", "/v1/orgs/o1/publications"})) << payload.dump();
  }

  fake().forget_requests();
  // A kind must match exactly: "Idea" is refused for its capital, while "idea" further down gets
  // past this check and the call fails on the absent query instead.
  for (const json& kind : {json("post"), json(5), json("Idea")}) {
    auto refused = call("search_references", {{"query", "a"}, {"kind", kind}});
    EXPECT_TRUE(refused.sentence().starts_with("invalid args `kind` for command `search_references`"))
        << kind.dump() << ": " << refused.sentence();
  }
  EXPECT_EQ(call("search_references", {{"kind", "idea"}}).sentence(),
            "invalid args `query` for command `search_references`: command search_references missing required key query");
  EXPECT_TRUE(fake().requests().empty());
}

// Takes no fixture, since ChatsTest signs in before each test; a fresh harness for each session
// keeps the requests and topics of one from counting in the other.
TEST(ChatsWithoutScope, every_read_refuses_without_a_session_or_an_org_and_sends_nothing) {
  const std::pair<std::optional<std::string>, std::string> sessions[] = {
      {std::nullopt, "You're signed out. Sign in again."},
      {R"({"token":"t","org":null})", "Choose the org you work in first."},
  };
  // Each payload reads correctly, so the refusal can only come from the session and not from the
  // arguments.
  const std::pair<std::string, json> calls[] = {
      {"chats", json::object()},
      {"start_chat", json::object()},
      {"chat", {{"id", "c1"}}},
      {"chat_changes", {{"id", "c1"}, {"since", json::object()}}},
      {"message_image", {{"id", "i1"}}},
  };
  for (const auto& [session, sentence] : sessions) {
    testing::AppHarness harness;
    harness.start(session);
    for (const auto& [name, payload] : calls) EXPECT_EQ(harness.call(name, payload).sentence(), sentence) << name;
    EXPECT_TRUE(harness.fake().requests().empty());
    EXPECT_TRUE(harness.announced().empty());
  }
}

}  // namespace
}  // namespace quorvel::commands
