/*
 * Tests the chat tools in two layers. The listing tests look at the routers alone: which one
 * offers a tool, and how the tools are described. The ChatTools fixture sends whole tools/call
 * requests through handle_request to an app whose server is a fake, then checks the answer, the
 * requests made and the changes announced. Routes must be set before the call that uses them, and
 * requests pile up until forget_requests, so tests that count them in a loop clear them first.
 */
#include "mcp/chats.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "headless_app.hpp"
#include "knowledge/store.hpp"
#include "mcp/requests.hpp"
#include "mcp/router.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"
#include "support/golden.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;

// In the order they are registered.
const std::vector<std::string> chat_tools = {"list_chats",        "start_chat",        "get_chat",
                                             "get_chat_changes",  "get_message_image", "open_message_file",
                                             "search_references", "delete_chat"};

// The golden file holds the full listing, so a changed description, schema or order fails here
// until the file is updated with it.
TEST(ChatToolListing, is_pinned_with_its_descriptions_and_schemas) {
  Json listed = list_tools(chat_tool_router());
  testing::expect_golden("desktop/golden/mcp.chat_tools.json", listed.dump(2) + "\n");
}

// find answers null for a name the router does not hold, so a chat tool added to the general
// router by mistake fails here by name.
TEST(ChatToolListing, is_offered_to_the_extension_alone) {
  for (const auto& name : chat_tools) {
    EXPECT_NE(extension_router().find(name), nullptr) << name;
    EXPECT_EQ(general_router().find(name), nullptr) << name;
  }
  EXPECT_EQ(chat_tool_router().size(), chat_tools.size());
  // The extension is offered the general tools and the chat tools together, with none dropped and
  // no others added.
  EXPECT_EQ(extension_router().size(), general_router().size() + chat_tool_router().size());
}

// A chat as the server writes it. Some tests compare it as dumped text, so the order of its
// members and its null title matter.
const Json a_chat = {{"id", "c1"}, {"title", nullptr}, {"createdAt", 1}, {"updatedAt", 2}};

class ChatTools : public ::testing::Test, protected testing::AppHarness {
 protected:
  void SetUp() override {
    // Puts the knowledge store in the test's own folder, where the open_message_file test lays
    // down the copy it expects to be opened.
    start(R"({"token":"t","org":"o1"})", [this](state::Parts& parts) {
      parts.knowledge_store = std::make_shared<knowledge::Store>(app().executor(), folder() / "knowledge", nullptr);
    });
  }

  // Makes a new Server over the same app state for each call, so nothing carries over between
  // calls except what the state holds. The client name in Peer decides which tools are found.
  CallResult answer(const std::string& client, std::string name, Json arguments) {
    Server server = Server::create(state());
    Request request{"tools/call", Json{{"name", std::move(name)}, {"arguments", std::move(arguments)}}, std::nullopt};
    return testing::run_task(app().executor(), handle_request(server, request, Peer{client, "2025-06-18"}));
  }
  // Calls as the extension. A tool that fails still comes back here as a result with isError true;
  // just a protocol error fails the expectation, and then null is returned so that the test can go
  // on.
  Json call(std::string name, Json arguments = Json::object()) {
    auto result = answer(std::string(extension_client), std::move(name), std::move(arguments));
    EXPECT_TRUE(result.ok()) << result.error().message;
    return result ? *result : Json();
  }
  static std::string text_of(const Json& result) { return result["content"][0]["text"].get<std::string>(); }
};

TEST_F(ChatTools, are_not_found_for_any_other_client) {
  // The client name must match exactly: a trailing space or other capitals is another client.
  for (const char* client : {"claude-ai", "quorvel-extension ", "Quorvel-Extension"}) {
    auto result = answer(client, "list_chats", Json::object());
    ASSERT_FALSE(result.ok()) << client;
    // A tool that is not offered is a protocol error, not a tool result with isError.
    EXPECT_EQ(result.error().code, -32602) << client;
  }
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(ChatTools, list_chats_wraps_the_servers_list_and_start_chat_answers_the_bare_chat) {
  // The braces around a_chat make an array of one, so the server's body is {"chats":[…]}.
  fake().route("GET", "/v1/orgs/o1/chats", Reply::json(200, Json{{"chats", {a_chat}}}.dump()));
  fake().route("POST", "/v1/orgs/o1/chats", Reply::json(201, a_chat.dump()));

  auto listed = call("list_chats");
  ASSERT_EQ(listed["isError"], false) << text_of(listed);
  EXPECT_EQ(listed["structuredContent"].dump(), Json({{"chats", {a_chat}}}).dump());
  // The text content repeats the structured content as JSON, for clients that read just the text.
  EXPECT_EQ(text_of(listed), listed["structuredContent"].dump());
  EXPECT_TRUE(announced().empty());

  auto started = call("start_chat");
  ASSERT_EQ(started["isError"], false) << text_of(started);
  EXPECT_EQ(started["structuredContent"].dump(), a_chat.dump());
  // Starting a chat announces "chats" so that lists are read again; the listing before it
  // announced nothing.
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["chats"])"});
}

TEST_F(ChatTools, an_unknown_chat_is_null_inside_a_successful_answer) {
  // Both paths are refused because the tools read different ones: get_chat the chat itself,
  // get_chat_changes its messages.
  fake().route("GET", "/v1/orgs/o1/chats/gone", Reply::refusal(404, "No such chat."));
  fake().route("GET", "/v1/orgs/o1/chats/gone/messages", Reply::refusal(404, "No such chat."));
  struct Case {
    std::string tool;
    Json arguments;
    Json structured;
  };
  for (const auto& [tool, arguments, structured] : std::vector<Case>{
           {"get_chat", {{"chatId", "gone"}}, {{"chat", nullptr}}},
           {"get_chat_changes", {{"chatId", "gone"}}, {{"changes", nullptr}}},
           {"get_chat_changes", {{"chatId", "gone"}, {"since", {{"after", "m1"}}}}, {{"changes", nullptr}}},
       }) {
    auto result = call(tool, arguments);
    EXPECT_EQ(result["isError"], false) << tool << ": " << text_of(result);
    EXPECT_EQ(result["structuredContent"], structured) << tool;
  }
}

TEST_F(ChatTools, get_chat_changes_without_since_reads_every_message_and_with_it_only_what_changed) {
  const Json changed = {{"chat", a_chat}, {"messages", Json::array()}};
  fake().route("GET", "/v1/orgs/o1/chats/c1/messages", Reply::json(200, changed.dump()));
  struct Case {
    Json arguments;
    std::string target;
  };
  // A missing `since` and an empty one ask for the same target without a query. With after m2 and
  // refresh t1 the target ends in "?after=m2&refresh=t1".
  for (const auto& [arguments, target] : std::vector<Case>{
           {{{"chatId", "c1"}}, "/v1/orgs/o1/chats/c1/messages"},
           {{{"chatId", "c1"}, {"since", Json::object()}}, "/v1/orgs/o1/chats/c1/messages"},
           {{{"chatId", "c1"}, {"since", {{"after", "m2"}, {"refresh", {"t1"}}}}},
            "/v1/orgs/o1/chats/c1/messages?after=m2&refresh=t1"},
       }) {
    fake().forget_requests();
    auto result = call("get_chat_changes", arguments);
    ASSERT_EQ(result["isError"], false) << text_of(result);
    // The server's reply has no such member; the app adds whether the agent is answering.
    EXPECT_EQ(result["structuredContent"]["changes"]["answering"], false);
    ASSERT_EQ(fake().requests().size(), 1u);
    EXPECT_EQ(fake().requests()[0].target, target) << arguments.dump();
  }
}

TEST_F(ChatTools, refuse_arguments_that_do_not_read_before_any_use_case_runs) {
  struct Case {
    std::string tool;
    Json arguments;
    std::string reason;
  };
  // The field names are the camelCase ones of the schema, so chat_id is unknown. A null `since` is
  // refused although it may be left out, as its default stands in for a missing field and not for
  // null.
  for (const auto& [tool, arguments, reason] : std::vector<Case>{
           {"get_chat", {{"chatId", "c1"}, {"chat_id", "c1"}}, "unknown field `chat_id`, expected `chatId`"},
           {"get_chat", Json::object(), "missing field `chatId`"},
           {"get_chat_changes", {{"chatId", "c1"}, {"since", nullptr}}, "invalid type: null, expected struct ChatSince"},
           {"get_chat_changes", {{"chatId", "c1"}, {"after", "m1"}},
            "unknown field `after`, expected `chatId` or `since`"},
           {"get_message_image", {{"imageId", "i1"}, {"chatId", "c1"}}, "unknown field `chatId`, expected `imageId`"},
           {"open_message_file", {{"chatId", "c1"}}, "missing field `fileId`"},
           {"delete_chat", {{"chatId", "c1"}, {"deleted", true}}, "unknown field `deleted`, expected `chatId`"},
           {"search_references", {{"kind", "idea"}}, "missing field `query`"},
           {"search_references", {{"query", ""}, {"limit", 5}},
            "unknown field `limit`, expected one of `query`, `kind`, `from`"},
       }) {
    auto result = call(tool, arguments);
    EXPECT_EQ(result["isError"], true) << tool;
    // Unlike a tool that is not found, arguments that do not read give a tool result with isError,
    // its reason after a fixed prefix.
    EXPECT_EQ(text_of(result), "failed to deserialize parameters: " + reason) << tool << " " << arguments.dump();
  }
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(ChatTools, a_use_case_failure_is_a_tool_error_with_its_sentence_unchanged) {
  fake().route("GET", "/v1/orgs/o1/images/x", Reply::refusal(404, "No such image."));
  fake().route("GET", "/v1/orgs/o1/chats", Reply::refusal(409, "Chats are resting."));
  fake().route("GET", "/v1/orgs/o1/chats/gone", Reply::refusal(404, "No such chat."));
  fake().route("DELETE", "/v1/orgs/o1/chats/bad", Reply::refusal(409, "The chat is busy."));
  struct Case {
    std::string tool;
    Json arguments;
    std::string sentence;
  };
  // For an image or a chat the server answers 404 for, the sentence is the app's own: "No such
  // image." becomes "no image with id x". The 409 refusals keep the server's words.
  for (const auto& [tool, arguments, sentence] : std::vector<Case>{
           {"get_message_image", {{"imageId", "x"}}, "no image with id x"},
           {"open_message_file", {{"chatId", "gone"}, {"fileId", "f1"}}, "No chat of yours has that id."},
           {"delete_chat", {{"chatId", "bad"}}, "The chat is busy."},
           {"list_chats", Json::object(), "Chats are resting."},
       }) {
    auto result = call(tool, arguments);
    EXPECT_EQ(result["isError"], true) << tool;
    // Compares the whole content array, so a second entry or a prefix before the sentence would
    // fail.
    EXPECT_EQ(result["content"], Json::array({{{"type", "text"}, {"text", sentence}}})) << tool;
  }
}

TEST_F(ChatTools, delete_chat_answers_deleted_false_for_a_chat_the_server_does_not_know) {
  fake().route("DELETE", "/v1/orgs/o1/chats/c1", Reply::no_content());
  fake().route("DELETE", "/v1/orgs/o1/chats/gone", Reply::refusal(404, "No such chat."));
  struct Case {
    std::string chat;
    bool deleted;
  };
  // The server's 404 becomes deleted false in a successful answer, so deleting a chat that is
  // already gone is no error.
  for (const auto& [chat, deleted] : std::vector<Case>{{"c1", true}, {"gone", false}}) {
    auto result = call("delete_chat", {{"chatId", chat}});
    ASSERT_EQ(result["isError"], false) << chat << ": " << text_of(result);
    EXPECT_EQ(result["structuredContent"], Json({{"deleted", deleted}})) << chat;
  }
  // One announcement per call, also for the unknown chat: a list that still shows it is then read
  // again.
  EXPECT_EQ(announced(), (std::vector<std::string>{R"(["chats"])", R"(["chats"])"}));
}

TEST_F(ChatTools, open_message_file_answers_opened_once_the_kept_copy_is_handed_to_the_opener) {
  const Json file = {{"id", "f1"}, {"name", "deck.pdf"}, {"mediaType", "application/pdf"}, {"bytes", 4}};
  // The text names the file by its place in `files`: file:0 is the first.
  const Json message = {{"id", "m1"},      {"chatId", "c1"},       {"role", "user"}, {"text", "@[deck.pdf](file:0)"},
                        {"images", Json::array()}, {"files", {file}}, {"createdAt", 3}};
  fake().route("GET", "/v1/orgs/o1/chats/c1", Reply::json(200, Json{{"chat", a_chat}, {"messages", {message}}}.dump()));
  // The kept copy lies under chats, then the chat's id, the message's id and the file's name, all
  // three matching the reply above; otherwise the copy would not be found.
  const auto copy = folder() / "knowledge" / "chats" / "c1" / "m1" / "deck.pdf";
  std::filesystem::create_directories(copy.parent_path());
  // The unnamed stream closes at the end of this statement, so the four bytes are on disk before
  // the tool looks for them.
  std::ofstream(copy) << "%PDF";

  auto result = call("open_message_file", {{"chatId", "c1"}, {"fileId", "f1"}});
  ASSERT_EQ(result["isError"], false) << text_of(result);
  EXPECT_EQ(result["structuredContent"], Json({{"message", "Opened."}}));
  // The harness records what would be opened, so the test checks the path without starting another
  // program.
  EXPECT_EQ(app().opened(), std::vector<std::string>{copy.string()});
  EXPECT_EQ(fake().requests().size(), 1u) << "the chat read, and no file fetched";
}

}  // namespace
}  // namespace quorvel::mcp
