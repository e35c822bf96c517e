/*
 * Runs the messages service against a fake server and a headless app, covering the deletion of
 * chats and the opening of sent files. Each test starts the app with or without a session, lays
 * out the server's routes, and runs one use-case to its end. It then checks the result together
 * with its side effects: requests made, topics announced, paths opened and files on disk. The
 * routes and the default session share the organisation o1, so the two must change together.
 */
#include "state/messages.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "core/base64.hpp"
#include "headless_app.hpp"
#include "knowledge/store.hpp"
#include "skills/archive.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace quorvel::state {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using testing::Reply;

// The size is a fixed 5 whatever the test later serves, so nothing here may depend on it matching
// the real bytes.
json sent_file(const std::string& id, const std::string& name) {
  return {{"id", id}, {"name", name}, {"mediaType", "application/octet-stream"}, {"bytes", 5}};
}
json message(const std::string& id, json files) {
  return {{"id", id},          {"chatId", "c1"}, {"role", "user"}, {"text", "See file:0"},
          {"images", json::array()}, {"files", std::move(files)}, {"createdAt", 1}};
}
// A chat as the server shows it: two messages, the second holding two files.
json shown(json files_of_second) {
  return {{"chat", {{"id", "c1"}, {"title", "Files"}, {"createdAt", 1}, {"updatedAt", 2}}},
          {"messages", {message("m1", json::array()), message("m2", std::move(files_of_second))}}};
}

// A file that cannot be opened reads as an empty string, so a missing copy shows up as a failed
// comparison.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Builds a real zip holding just the document part, so that the text can be extracted from it when
// the file is kept.
std::string docx(std::string_view words) {
  auto zipped = skills::zip({{"word/document.xml", "<w:document><w:body><w:p><w:r><w:t>" + std::string(words) +
                                                       "</w:t></w:r></w:p></w:body></w:document>"}});
  // A fatal assertion cannot be used in a function that returns a value, so a failed zip is
  // recorded and an empty string handed back.
  EXPECT_TRUE(zipped.ok());
  return zipped.ok() ? *zipped : std::string();
}

class MessagesTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  // Passing nullopt starts the app signed out. The knowledge store is placed under the harness's
  // own folder, where the tests can prepare and inspect copies.
  void begin(std::optional<std::string> session = R"({"token":"t","org":"o1"})") {
    start(std::move(session), [this](state::Parts& parts) {
      parts.knowledge_store = std::make_shared<knowledge::Store>(app().executor(), knowledge(), nullptr);
    });
  }
  fs::path knowledge() const { return folder() / "knowledge"; }
  Messages& messages() { return state()->service<state::Messages>(); }

  template <class T>
  quorvel::core::Result<T> run(Task<T> task) {
    return testing::run_task(app().executor(), std::move(task));
  }
  // Counts by path prefix, which leaves out the chat reads that each opening also makes; the
  // comparison adds 0 or 1 per request.
  std::size_t file_fetches() const {
    std::size_t n = 0;
    for (const auto& r : const_cast<MessagesTest*>(this)->fake().requests())
      n += r.target.starts_with("/v1/orgs/o1/message-files/");
    return n;
  }
};

TEST_F(MessagesTest, deleting_a_chat_answers_whether_the_server_had_it_and_announces_chats_after_either) {
  begin();
  // The id c/1 has to arrive as c%2F1, otherwise its slash would split the path.
  fake().route("DELETE", "/v1/orgs/o1/chats/c%2F1", Reply::no_content());
  fake().route("DELETE", "/v1/orgs/o1/chats/gone", Reply::refusal(404, "No such chat."));
  fake().route("DELETE", "/v1/orgs/o1/chats/bad", Reply::refusal(500, "boom"));

  auto removed = run(messages().delete_chat("c/1"));
  ASSERT_TRUE(removed.ok()) << removed.error().message;
  EXPECT_TRUE(*removed);
  auto gone = run(messages().delete_chat("gone"));
  ASSERT_TRUE(gone.ok()) << gone.error().message;
  EXPECT_FALSE(*gone);
  // One announcement for the deletion and one for the 404, which counts as an answer and not as a
  // failure.
  EXPECT_EQ(announced(), (std::vector<std::string>{R"(["chats"])", R"(["chats"])"}));

  auto failed = run(messages().delete_chat("bad"));
  EXPECT_FALSE(failed.ok());
  // Still the same two entries, so the 500 added none.
  EXPECT_EQ(announced(), (std::vector<std::string>{R"(["chats"])", R"(["chats"])"}));
  const auto requests = fake().requests();
  // Three requests show that the failed deletion did reach the server and was sent once.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "DELETE");
  EXPECT_TRUE(requests[0].body.empty());
}

TEST_F(MessagesTest, deleting_while_signed_out_sends_nothing_and_announces_nothing) {
  begin(std::nullopt);
  auto refused = run(messages().delete_chat("c1"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "You're signed out. Sign in again.");
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced().empty());
}

// The 401 removes the session file, and the second deletion is then refused on this computer: the
// request count stays at 1.
TEST_F(MessagesTest, a_signed_out_answer_to_a_deletion_forgets_the_session_and_announces_nothing) {
  begin();
  fake().route("DELETE", "/v1/orgs/o1/chats/c1", Reply::refusal(401, "Signed out."));
  EXPECT_FALSE(run(messages().delete_chat("c1")).ok());
  EXPECT_FALSE(fs::exists(session_path()));
  auto again = run(messages().delete_chat("c1"));
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().message, "You're signed out. Sign in again.");
  EXPECT_EQ(fake().requests().size(), 1u);
  EXPECT_TRUE(announced().empty());
}

TEST_F(MessagesTest, a_kept_copy_is_opened_without_asking_the_server_for_the_file) {
  begin();
  fake().route("GET", "/v1/orgs/o1/chats/c1", Reply::json(200, shown({sent_file("f1", "Q3 notes.txt")}).dump()));
  // A copy lives under chats, then the chat id, the message id and the file's name; m2 is the
  // message that holds the files.
  const auto copy = knowledge() / "chats" / "c1" / "m2" / "Q3 notes.txt";
  fs::create_directories(copy.parent_path());
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // service looks for it.
  std::ofstream(copy) << "kept";

  auto opened = run(messages().open_message_file("c1", "f1"));
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  EXPECT_EQ(app().opened(), std::vector<std::string>{copy.string()});
  // The chat itself is still read from the server; only the request for the file's bytes is
  // spared.
  EXPECT_EQ(file_fetches(), 0u);
  EXPECT_TRUE(announced().empty());
}

TEST_F(MessagesTest, a_file_without_a_copy_is_fetched_kept_with_its_twin_and_the_copy_opened) {
  begin();
  // The wanted file is second in its message, so taking the first file instead of matching the id
  // would fail here.
  fake().route("GET", "/v1/orgs/o1/chats/c1",
               Reply::json(200, shown({sent_file("f0", "a.txt"), sent_file("f/1", "Q3 report.docx")}).dump()));
  const auto bytes = docx("Revenue is up.");
  fake().route("GET", "/v1/orgs/o1/message-files/f%2F1",
               Reply::json(200, json{{"name", "renamed.docx"}, {"mediaType", "application/octet-stream"},
                                     {"data", core::base64::encode(bytes)}}
                                    .dump()));

  auto opened = run(messages().open_message_file("c1", "f/1"));
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  // The chat's name for the file names the copy, not the name the file answer carries.
  const auto copy = knowledge() / "chats" / "c1" / "m2" / "Q3 report.docx";
  EXPECT_EQ(read(copy), bytes);
  // The twin is the extracted text, stored under the copy's full name with .txt added: Q3
  // report.docx.txt.
  EXPECT_EQ(read(copy.string() + ".txt"), "Revenue is up.\n");
  EXPECT_EQ(app().opened(), std::vector<std::string>{copy.string()});
  EXPECT_EQ(file_fetches(), 1u);

  // Removed by hand, the copy is fetched and written again at the next opening.
  fs::remove(copy);
  // Only the copy was removed and its twin is still there, so the twin alone must not pass for a
  // kept file. The fetch count goes from 1 to 2.
  ASSERT_TRUE(run(messages().open_message_file("c1", "f/1")).ok());
  EXPECT_EQ(read(copy), bytes);
  EXPECT_EQ(file_fetches(), 2u);
  EXPECT_TRUE(announced().empty());
}

// The rows follow the order of the checks. An unknown chat, an unlisted file or a name with a
// folder in it ends the call with 0 fetches, while a refused or unusable file answer costs 1.
TEST_F(MessagesTest, opening_refuses_with_its_sentences_before_anything_is_opened) {
  struct Row {
    const char* what;
    const char* file_id;
    json chat;             // null: the server has no such chat
    std::optional<Reply> file;  // the answer for the file, when it is asked for
    // Null where only the refusal matters and its wording is left open.
    const char* sentence;
    std::size_t fetches;
  };
  const json listed = shown({sent_file("f1", "deck.pdf")});
  // In the Base64 row, abc has three characters where padded Base64 comes in groups of four. In
  // the last row YQ== is valid, and the answer is refused for its extra bytes key.
  const Row rows[] = {
      {"no such chat", "f1", nullptr, std::nullopt, "No chat of yours has that id.", 0},
      {"a file of another chat", "f9", listed, std::nullopt, "No message of this chat has that file.", 0},
      {"the server no longer keeps it", "f1", listed, Reply::refusal(404, "No such file."), "deck.pdf is no longer kept.",
       1},
      {"a name with a folder in the chat's records", "f1", shown({sent_file("f1", "a/b.pdf")}), std::nullopt,
       "a/b.pdf could not be kept for the agent: its name is not a plain file name", 0},
      {"bytes that are not Base64", "f1", listed,
       Reply::json(200, R"({"name":"sent.pdf","mediaType":"application/pdf","data":"abc"})"),
       "file 1, sent.pdf, is not valid base64", 1},
      {"an answer of another shape", "f1", listed,
       Reply::json(200, R"({"name":"sent.pdf","mediaType":"application/pdf","data":"YQ==","bytes":1})"), nullptr, 1},
  };
  begin();
  for (const auto& row : rows) {
    // Cleared for each row so that the fetch count belongs to that row alone.
    fake().forget_requests();
    if (row.chat.is_null()) {
      fake().route("GET", "/v1/orgs/o1/chats/c1", Reply::refusal(404, "No such chat."));
    } else {
      fake().route("GET", "/v1/orgs/o1/chats/c1", Reply::json(200, row.chat.dump()));
    }
    // Rows without a file answer set no route, as they must fail before the file is asked for.
    if (row.file) fake().route("GET", "/v1/orgs/o1/message-files/f1", *row.file);
    auto refused = run(messages().open_message_file("c1", row.file_id));
    ASSERT_FALSE(refused.ok()) << row.what;
    if (row.sentence) {
      EXPECT_EQ(refused.error().message, row.sentence) << row.what;
    }
    EXPECT_EQ(file_fetches(), row.fetches) << row.what;
  }
  // Checked once after the loop, so it covers every row: no refusal opened anything or left a
  // chats folder behind.
  EXPECT_TRUE(app().opened().empty());
  EXPECT_FALSE(fs::exists(knowledge() / "chats"));
}

}  // namespace
}  // namespace quorvel::state
