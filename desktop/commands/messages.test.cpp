// Sending a message through the page's command against the fake API server: the refusals in their
// order, the lookups, the posted body, the files kept for the agent and the answering set.

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <sstream>

#include <boost/asio/use_future.hpp>
#include <nlohmann/json.hpp>

#include "agent/assistant.hpp"
#include "app_state.hpp"
#include "headless_app.hpp"
#include "knowledge/store.hpp"
#include "state/messages.hpp"
#include "state/shared.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using testing::Reply;

const json a_chat = {{"id", "c1"}, {"title", "Plans"}, {"createdAt", 1}, {"updatedAt", 2}};
const json shown = {{"chat", a_chat}, {"messages", json::array()}};
const json idea = {{"id", "i1"}, {"groupId", "g"}, {"position", 0},      {"body", "# Why"}, {"createdBy", "u1"},
                   {"tags", json::array()}, {"refIds", json::array()}, {"issues", json::array()},
                   {"createdAt", 1}, {"updatedAt", 2}};

json created(const std::string& id, json files = json::array(), json images = json::array()) {
  return {{"id", id},         {"chatId", "c1"},           {"role", "user"},      {"text", "hi"},
          {"images", images}, {"files", std::move(files)}, {"createdAt", 5}};
}

json file_of(const std::string& name, const std::string& data = "aGVsbG8=") {
  return {{"name", name}, {"mediaType", "text/plain"}, {"data", data}};
}
json idea_ref(const std::string& id) { return {{"kind", "idea"}, {"id", id}}; }

json payload(json changes = json::object()) {
  json sent = {{"chatId", "c1"},
               {"text", "hi"},
               {"attachments", json::array()},
               {"images", json::array()},
               {"files", json::array()}};
  for (auto& [key, value] : changes.items()) sent[key] = value;
  return sent;
}

json times_(std::size_t n, const json& one) {
  json many = json::array();
  for (std::size_t i = 0; i < n; ++i) many.push_back(one);
  return many;
}

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SendTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  void begin(std::optional<std::string> session = R"({"token":"t","org":"o1"})") {
    start(std::move(session), [this](state::Parts& parts) {
      parts.knowledge_store = std::make_shared<knowledge::Store>(app().executor(), knowledge(), nullptr);
    });
  }
  fs::path knowledge() const { return folder() / "knowledge"; }
  void serve(const std::string& method, const std::string& path, Reply reply) {
    fake().route(method, "/v1/orgs/o1" + path, std::move(reply));
  }
  void answering(const std::string& chat) {
    auto& assistant = *state()->assistant;
    std::lock_guard guard(assistant.lock);
    assistant.answering_chats.insert(chat);
  }
  std::vector<std::string> targets() {
    std::vector<std::string> seen;
    for (const auto& r : fake().requests()) seen.push_back(r.method + " " + r.target);
    return seen;
  }
  std::size_t posts() { return fake().count("POST", "/v1/orgs/o1/chats/c1/messages"); }
};

TEST_F(SendTest, each_refusal_before_the_lookups_comes_in_its_order_and_asks_the_server_nothing) {
  struct Row {
    const char* what;
    json changes;
    const char* sentence;
  };
  const json eleven_refs = times_(11, idea_ref("i1"));
  const json eleven_files = times_(11, file_of("a.txt"));
  const Row rows[] = {
      {"a blank text, whatever else is wrong", {{"text", " \n\t "}, {"attachments", eleven_refs}, {"files", eleven_files}},
       "write something to send"},
      {"eleven references, though all the same", {{"attachments", eleven_refs}, {"files", eleven_files}},
       "a message references at most 10 things"},
      {"eleven files", {{"attachments", times_(10, idea_ref("i1"))}, {"files", eleven_files}},
       "a message carries at most 10 files"},
      {"a file naming a folder", {{"files", {file_of("a.txt"), file_of("a/b")}}}, "file 2, a/b, names a folder or nothing"},
      {"a file of no bytes", {{"files", {file_of(" e.txt ", "")}}}, "file 1, e.txt, is empty or over 10 MB"},
  };
  begin();
  for (const auto& row : rows) {
    const auto answer = call("send_message", payload(row.changes));
    ASSERT_FALSE(answer.ok) << row.what;
    EXPECT_EQ(answer.sentence(), row.sentence) << row.what;
  }
  // Busy comes after the session and before the counts.
  answering("c1");
  const auto busy = call("send_message", payload({{"attachments", eleven_refs}}));
  EXPECT_EQ(busy.sentence(), "Quorvel is still answering your last message");
  EXPECT_TRUE(targets().empty());
  EXPECT_TRUE(announced().empty());
}

TEST_F(SendTest, signed_out_the_session_refuses_before_the_answering_set_is_read) {
  begin(std::nullopt);
  answering("c1");
  const auto answer = call("send_message", payload());
  EXPECT_EQ(answer.sentence(), "You're signed out. Sign in again.");
  EXPECT_TRUE(targets().empty());
}

TEST_F(SendTest, what_the_lookups_refuse_and_the_images_are_refused_only_after_them_with_nothing_posted) {
  struct Row {
    const char* what;
    json changes;
    const char* sentence;
    std::vector<std::string> asked;  // beside the chat
  };
  const json png = {{"mediaType", "image/png"}, {"data", "aGk="}};
  const Row rows[] = {
      {"an unknown chat", {{"chatId", "c9"}, {"images", times_(11, png)}}, "no chat with id c9", {}},
      {"an unknown proposal", {{"proposalId", "p9"}, {"images", times_(11, png)}}, "no proposal with id p9",
       {"GET /v1/orgs/o1/proposals/p9"}},
      {"a reference that is gone", {{"attachments", {idea_ref("i2")}}, {"images", times_(11, png)}},
       "that idea is gone: open another, or write without it", {"GET /v1/orgs/o1/ideas/i2"}},
      {"eleven images", {{"attachments", {idea_ref("i1")}}, {"images", times_(11, png)}},
       "a message carries at most 10 images", {"GET /v1/orgs/o1/ideas/i1"}},
      {"an image type of no canonical name", {{"images", {png, {{"mediaType", "image/jpg"}, {"data", "aGk="}}}}},
       "image 2 is image/jpg: send a JPEG, PNG, GIF or WebP", {}},
  };
  begin();
  serve("GET", "/chats/c1", Reply::json(200, shown.dump()));
  serve("GET", "/chats/c9", Reply::refusal(404, "No such chat."));
  serve("GET", "/proposals/p9", Reply::refusal(404, "No such proposal."));
  serve("GET", "/ideas/i1", Reply::json(200, idea.dump()));
  serve("GET", "/ideas/i2", Reply::refusal(404, "No such idea."));
  for (const auto& row : rows) {
    fake().forget_requests();
    const auto answer = call("send_message", payload(row.changes));
    ASSERT_FALSE(answer.ok) << row.what;
    EXPECT_EQ(answer.sentence(), row.sentence) << row.what;
    auto asked = targets();
    std::sort(asked.begin(), asked.end());
    auto expected = row.asked;
    expected.push_back("GET /v1/orgs/o1/chats/" + payload(row.changes)["chatId"].get<std::string>());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(asked, expected) << row.what;
  }
  EXPECT_EQ(fake().count("POST", "/v1/orgs/o1/chats/c9/messages") + posts(), 0u);
  EXPECT_TRUE(announced().empty());
  EXPECT_FALSE(fs::exists(knowledge() / "chats"));
}

TEST_F(SendTest, a_send_posts_the_message_keeps_its_files_registers_the_answer_and_announces_chats_once) {
  begin();
  serve("GET", "/chats/c1", Reply::json(200, shown.dump()));
  serve("GET", "/ideas/i1", Reply::json(200, idea.dump()));
  const json stored_files = {{{"id", "f1"}, {"name", "notes.txt"}, {"mediaType", "text/plain"}, {"bytes", 5}},
                             {{"id", "f2"}, {"name", "Photo.PNG"}, {"mediaType", "image/png"}, {"bytes", 2}}};
  const json stored_images = {{{"id", "img1"}, {"mediaType", "image/png"}}};
  serve("POST", "/chats/c1/messages", Reply::json(201, created("m1", stored_files, stored_images).dump()));

  const auto answer = call("send_message",
                           payload({{"text", "  See @[Why](idea:i1) and @[notes.txt](file:0) "},
                                    {"attachments", {idea_ref("i1"), idea_ref("i1")}},
                                    {"images", {{{"mediaType", "IMAGE/PNG; q=1"}, {"data", "aGk="}}}},
                                    {"files", {file_of(" notes.txt "), file_of("Photo.PNG", "aGk=")}},
                                    {"mentions", {"ignored"}}}));
  ASSERT_TRUE(answer.ok) << answer.sentence();
  // The created message, every key in place, the page null from the window.
  EXPECT_EQ(answer.value.dump(),
            json({{"id", "m1"}, {"chatId", "c1"}, {"role", "user"}, {"text", "hi"}, {"toolInput", nullptr},
                  {"toolStatus", nullptr}, {"toolOutput", nullptr}, {"proposalId", nullptr}, {"images", stored_images},
                  {"files", stored_files}, {"page", nullptr}, {"attachments", json::array()}, {"compacted", nullptr},
                  {"createdAt", 5}})
                .dump());

  ASSERT_EQ(posts(), 1u);
  const auto requests = fake().requests();
  auto body = json::parse(requests.back().body);
  ASSERT_EQ(body["attachments"].size(), 1u) << "the repeated reference is one snapshot";
  EXPECT_TRUE(body["attachments"][0]["takenAt"].is_number_integer());
  body["attachments"][0].erase("takenAt");
  EXPECT_EQ(body.dump(),
            json({{"role", "user"},
                  {"text", "  See @[Why](idea:i1) and @[notes.txt](file:0) "},
                  {"proposalId", nullptr},
                  {"page", nullptr},
                  {"images", {{{"mediaType", "image/png"}, {"data", "aGk="}}}},
                  {"files", {file_of(" notes.txt "), file_of("Photo.PNG", "aGk=")}},
                  {"attachments", {{{"kind", "idea"}, {"id", "i1"}, {"body", "# Why"}, {"tags", json::array()}}}},
                  {"compacted", nullptr}})
                .dump());

  // The files under the names the server stored, beside the bytes sent in the same place.
  EXPECT_EQ(read(knowledge() / "chats" / "c1" / "m1" / "notes.txt"), "hello");
  EXPECT_EQ(read(knowledge() / "chats" / "c1" / "m1" / "Photo.PNG"), "hi");
  EXPECT_FALSE(fs::exists(knowledge() / "chats" / "c1" / "m1" / "Photo.PNG.txt"));
  ASSERT_FALSE(announced().empty());
  EXPECT_EQ(announced()[0], R"(["chats"])");
  EXPECT_TRUE(state()->is_answering("c1"));
  EXPECT_EQ(call("send_message", payload()).sentence(), "Quorvel is still answering your last message");
}

TEST_F(SendTest, a_file_that_cannot_be_kept_after_the_post_fails_the_send_and_leaves_the_chat_free) {
  begin();
  serve("GET", "/chats/c1", Reply::json(200, shown.dump()));
  const json stored = {{{"id", "f1"}, {"name", "../x"}, {"mediaType", "text/plain"}, {"bytes", 5}}};
  fake().route("POST", "/v1/orgs/o1/chats/c1/messages",
               std::vector<Reply>{Reply::json(201, created("m1", stored).dump()), Reply::json(201, created("m2").dump())});

  const auto failed = call("send_message", payload({{"files", {file_of("x")}}}));
  ASSERT_FALSE(failed.ok);
  EXPECT_TRUE(failed.sentence().starts_with("../x could not be kept for the agent: ")) << failed.sentence();
  EXPECT_EQ(posts(), 1u);
  EXPECT_FALSE(state()->is_answering("c1"));
  EXPECT_TRUE(announced().empty());
  EXPECT_FALSE(fs::exists(knowledge() / "x"));
  EXPECT_FALSE(fs::exists(knowledge() / "chats" / "c1" / "x"));

  const auto next = call("send_message", payload());
  ASSERT_TRUE(next.ok) << next.sentence();
  EXPECT_EQ(posts(), 2u);
}

TEST_F(SendTest, two_sends_at_once_post_both_and_one_answer_runs) {
  begin();
  // Every lookup waits until both sends are past the busy check. Each send references an idea of
  // its own, as the two reads of the chat may be one request.
  auto held = [](const json& body) {
    Reply reply = Reply::json(200, body.dump());
    reply.hold = "lookups";
    return reply;
  };
  serve("GET", "/chats/c1", held(shown));
  json other = idea;
  other["id"] = "i2";
  serve("GET", "/ideas/i1", held(idea));
  serve("GET", "/ideas/i2", held(other));
  fake().route("POST", "/v1/orgs/o1/chats/c1/messages",
               std::vector<Reply>{Reply::json(201, created("m1").dump()), Reply::json(201, created("m2").dump())});

  auto send = [this](const char* text, const char* idea_id) {
    std::vector<core::messages::AttachmentRef> refs{{core::messages::AttachmentKind::idea, idea_id}};
    auto task = state()->messages->send_message("c1", text, std::nullopt, std::move(refs), {}, {});
    return asio::co_spawn(app().executor(), testing::as_optional(std::move(task)), asio::use_future);
  };
  auto first = send("one", "i1");
  auto second = send("two", "i2");
  ASSERT_TRUE(fake().wait_for_requests(3));
  fake().release("lookups");
  auto a = std::move(*first.get());
  auto b = std::move(*second.get());
  EXPECT_EQ(posts(), 2u);
  ASSERT_NE(a.ok(), b.ok());
  const auto& refused = a.ok() ? b : a;
  EXPECT_EQ(refused.error().message, "Quorvel is still answering your last message");
  EXPECT_TRUE(state()->is_answering("c1"));
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["chats"])"});
}

TEST_F(SendTest, the_proposal_is_described_with_its_activity_and_lead_notes_or_without_a_gone_activity) {
  begin();
  const json proposal = {{"id", "p1"},   {"activityId", "a1"},          {"kind", "reply"}, {"status", "writing"},
                         {"choices", json::array()}, {"suggestion", nullptr}, {"error", nullptr},
                         {"createdAt", 1}, {"updatedAt", 2},            {"extra", true}};
  json gone = proposal;
  gone["id"] = "p2";
  gone["activityId"] = "a2";
  const json activity = {{"id", "a1"}, {"leadId", "l1"}, {"leadUrl", "https://www.linkedin.com/in/ada"},
                         {"kind", "comment"}, {"url", "https://www.linkedin.com/feed/1"},
                         {"target", {{"url", "https://www.linkedin.com/feed/0"}}},
                         {"media", {{"images", json::array()}, {"card", nullptr}}}, {"tags", json::array()},
                         {"createdAt", 3}};
  serve("GET", "/proposals/p1", Reply::json(200, proposal.dump()));
  serve("GET", "/proposals/p2", Reply::json(200, gone.dump()));
  serve("GET", "/activities/a1", Reply::json(200, activity.dump()));
  serve("GET", "/activities/a2", Reply::refusal(404, "No such activity."));
  serve("GET", "/leads/l1/notes",
        Reply::json(200, R"({"notes":[{"id":"n1","leadId":"l1","text":"Met at the fair","createdAt":4}],"more":1})"));

  auto described = testing::run_task(app().executor(), state()->messages->describe_proposal("p1"));
  ASSERT_TRUE(described.ok()) << described.error().message;
  const std::string heading = "The proposal I mean (id p1), with the activity it answers and my notes about the lead:\n";
  ASSERT_TRUE(described->starts_with(heading + "```json\n{\n  \"proposal\": {\n    \"id\": \"p1\",")) << *described;
  ASSERT_TRUE(described->ends_with("\n}\n```")) << *described;
  const auto fenced = described->substr(heading.size() + 8, described->size() - heading.size() - 8 - 4);
  const auto value = json::parse(fenced);
  EXPECT_EQ(value.dump(),
            json({{"proposal",
                   {{"id", "p1"}, {"activityId", "a1"}, {"kind", "reply"}, {"status", "writing"},
                    {"choices", json::array()}, {"suggestion", nullptr}, {"error", nullptr}, {"createdAt", 1},
                    {"updatedAt", 2}}},
                  {"activity",
                   {{"id", "a1"}, {"leadId", "l1"}, {"leadName", nullptr}, {"leadUrl", "https://www.linkedin.com/in/ada"},
                    {"leadPicture", nullptr}, {"leadStage", nullptr}, {"leadTags", json::array()}, {"kind", "comment"},
                    {"url", "https://www.linkedin.com/feed/1"}, {"text", nullptr}, {"occurredAt", nullptr},
                    {"target",
                     {{"url", "https://www.linkedin.com/feed/0"}, {"text", nullptr}, {"author", nullptr},
                      {"authorPicture", nullptr}, {"authorUrl", nullptr}}},
                    {"media", {{"images", json::array()}, {"card", nullptr}}}, {"summary", nullptr},
                    {"importance", nullptr}, {"tags", json::array()}, {"engagement", nullptr}, {"createdAt", 3},
                    {"settledAt", nullptr}, {"snoozedUntil", nullptr}, {"archivedAt", nullptr},
                    {"proposalId", nullptr}, {"proposalStatus", nullptr}}},
                  {"leadNotes", {{{"id", "n1"}, {"leadId", "l1"}, {"text", "Met at the fair"}, {"createdAt", 4}}}}})
                .dump());

  fake().forget_requests();
  auto without = testing::run_task(app().executor(), state()->messages->describe_proposal("p2"));
  ASSERT_TRUE(without.ok()) << without.error().message;
  EXPECT_TRUE(without->ends_with("  \"activity\": null,\n  \"leadNotes\": []\n}\n```")) << *without;
  EXPECT_EQ(targets(), (std::vector<std::string>{"GET /v1/orgs/o1/proposals/p2", "GET /v1/orgs/o1/activities/a2"}));

  serve("GET", "/proposals/p3", Reply::refusal(404, "No such proposal."));
  auto unknown = testing::run_task(app().executor(), state()->messages->describe_proposal("p3"));
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().message, "no proposal with id p3");
  // The notes' not-found is an error like any other.
  serve("GET", "/leads/l1/notes", Reply::refusal(404, "No such lead."));
  auto no_notes = testing::run_task(app().executor(), state()->messages->describe_proposal("p1"));
  ASSERT_FALSE(no_notes.ok());
  EXPECT_EQ(no_notes.error().message, "No such lead.");
}

}  // namespace
}  // namespace quorvel
