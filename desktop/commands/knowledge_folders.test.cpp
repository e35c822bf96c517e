// The folder commands through the real dispatch, against the fake API server, on real folders in
// the test's own home.

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "headless_app.hpp"
#include "knowledge/store.hpp"
#include "state/knowledge.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"
#include "support/temp_home.hpp"

namespace quorvel::commands {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using testing::Reply;

// GET and PUT share this path. Its "o1" must match the org in the session given to start(), or the
// routes would not be hit.
const std::string settings_path = "/v1/orgs/o1/me/settings";
// The tests compare whole sentences, so a change of wording in the command has to be made here
// too.
const std::string too_wide =
    "choose a folder that holds only what the AI engine may read about you, not your whole disk, your home folder or "
    "Quorvel's own data";
const std::string hidden_tail =
    " is a hidden folder or inside one, where keys and tokens tend to live: the AI engine may not read it";

// A complete settings answer in which just the folder list varies. The PUT answers are built with
// it too, because the command takes the new list from the server's reply.
std::string member_settings(const std::vector<std::string>& folders) {
  auto settings = json::parse(
      R"({"model":"claude-sonnet-5-5","effort":"high","autoReact":false,"autoRepost":false,"scheduling":true,)"
      R"("advanced":false,"timeZone":"UTC","folders":[],"pace":{"minGapMinutes":10,"maxGapMinutes":20,"strikes":0}})");
  settings["folders"] = folders;
  return settings.dump();
}

// The expected PUT body: the folder list and no other setting, compared as text.
std::string folders_body(const std::vector<std::string>& folders) { return json{{"folders", folders}}.dump(); }

// ordered_json keeps the keys in the order written here, so comparing dumps also fixes the key
// order of the command's answer.
std::string folder_answer(const fs::path& path, int files) {
  return json{{"path", path.string()}, {"found", true}, {"files", files}}.dump();
}

// HOME is the test's folder, with the data folder, a Documents folder and hidden folders in it.
class KnowledgeFoldersTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  // The home path is made canonical because the commands answer with canonical paths; if the
  // temporary folder lay behind a link, the plain path would not compare equal.
  KnowledgeFoldersTest() : home_variable_(folder()), home(fs::canonical(folder())) {
    data = home / ".local" / "share" / "net.veskand.quorvel";
    documents = home / "Documents";
    // ".config/notes" has an ordinary last name inside a hidden parent, which tells a check of the
    // whole path from a check of the last name.
    for (auto sub : {"Documents/notes", ".ssh", ".config/notes"}) fs::create_directories(home / sub);
    // Two of these three count as readable, a.md and b.txt, and "notes" stays empty. That is where
    // the file count of 2 for Documents comes from.
    for (auto name : {"a.md", "b.txt", "photo.jpg"}) std::ofstream(documents / name) << name;
    std::ofstream(home / "notes.txt") << "a file";
    // The test opens the store itself and hands the same object to the app, so it can read what a
    // command left there and plant a list beforehand.
    auto opened = knowledge::Store::open(app().executor(), data / "knowledge", nullptr);
    EXPECT_TRUE(opened.ok());
    store = opened.value();
    start(R"({"token":"t","org":"o1"})", [this](state::Parts& parts) { parts.knowledge_store = store; });
    // The default list has one entry that is not on this disk. No PUT is routed here: a test that
    // expects a list to be sent sets up its own answer.
    fake().route("GET", settings_path, Reply::json(200, member_settings({"/elsewhere"})));
  }

  // The member chose this entry in the folder dialog.
  commands::Answer choose(ChosenPath entry) {
    // The answer has to be queued before the call, since the command opens the dialog while it
    // runs.
    app().answer_next_open_entries(std::vector<ChosenPath>{std::move(entry)});
    return call("choose_knowledge_folder");
  }

  // Goes straight to the service, past the dispatch and the dialog, as a path named by the
  // assistant does.
  quorvel::core::Result<core::knowledge::Folder> add_for_assistant(std::string path) {
    return testing::run_task(app().executor(), state()->service<state::Knowledge>().add_knowledge_folder(path));
  }

  // Bodies in the order they were sent, counted from the last forget_requests().
  std::vector<std::string> puts() {
    std::vector<std::string> bodies;
    for (const auto& r : fake().requests())
      if (r.method == "PUT") bodies.push_back(r.body);
    return bodies;
  }

  // Members are built in this order, so HOME already points at the test's folder when the
  // constructor body opens the store and starts the app.
  testing::HomeVariable home_variable_;
  fs::path home, data, documents;
  std::shared_ptr<knowledge::Store> store;
};

// Cancelling is a success with a null value, while a chosen location that has no path is an error
// with a sentence.
TEST_F(KnowledgeFoldersTest, a_cancelled_dialog_or_a_location_without_a_path_sends_nothing) {
  app().answer_next_open(std::nullopt);
  auto cancelled = call("choose_knowledge_folder");
  ASSERT_TRUE(cancelled.ok) << cancelled.sentence();
  EXPECT_TRUE(cancelled.value.is_null());
  ASSERT_EQ(app().open_dialogs().size(), 1u);
  const auto dialog = app().open_dialogs()[0];
  EXPECT_EQ(dialog.title, "Choose a folder Quorvel may read");
  EXPECT_TRUE(dialog.folders);
  EXPECT_FALSE(dialog.multiple);
  EXPECT_TRUE(dialog.filters.empty());

  EXPECT_EQ(choose(quorvel::core::fail(std::string(not_a_path))).sentence(),
            "could not use that folder: URL is not a valid path");
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced().empty());
}

TEST_F(KnowledgeFoldersTest, refuses_the_disk_the_home_folder_and_the_data_folder_before_any_request) {
  // By its text this path lies in Documents, but it resolves to the home folder, so the width
  // check has to work on the resolved path.
  fs::create_directory_symlink(home, documents / "home-again");
  const std::string notes = (home / "notes.txt").string();
  struct Case {
    fs::path chosen;
    std::string sentence;
  };
  // The refusal works in both directions: parents of the home or data folder are too wide, and so
  // is anything inside the data folder. A relative path, a plain file and a missing path get the
  // other sentence, which quotes the path trimmed: "  /x/notes.txt\n" is reported as
  // "/x/notes.txt".
  const Case cases[] = {
      {"/", too_wide},
      {home, too_wide},
      {documents / "home-again", too_wide},
      {home.parent_path(), too_wide},  // the folder that holds the home folders
      {home / ".local", too_wide},     // the data folder lies inside it
      {data, too_wide},
      {data / "knowledge" / "files", too_wide},
      {"Documents", "Documents is not a folder"},
      {notes, notes + " is not a folder"},
      {"  " + notes + "\n", notes + " is not a folder"},
      {home / "gone", (home / "gone").string() + " is not a folder"},
  };
  for (const auto& c : cases) EXPECT_EQ(choose(c.chosen).sentence(), c.sentence) << c.chosen;
  // Not even the GET of the current list is sent for a refused folder.
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced().empty());
}

TEST_F(KnowledgeFoldersTest, adds_the_canonical_path_sends_the_whole_list_and_keeps_the_servers_answer) {
  fs::create_directory_symlink(documents, home / "docs");
  fake().route("PUT", settings_path,
               Reply::json(200, member_settings({"/elsewhere", documents.string(), "/from-another-device"})));
  // Through a link, with white space around: the list receives the folder's canonical path.
  for (auto chosen : {(home / "docs").string(), " \t" + documents.string() + "/notes/..\u00a0 "}) {
    // Both spellings come out as Documents. The second loses its tab, its no-break space and its
    // blank first, and then "notes/.." resolves away.
    auto answer = choose(fs::path(chosen));
    ASSERT_TRUE(answer.ok) << answer.sentence();
    EXPECT_EQ(answer.value.dump(), folder_answer(documents, 2)) << chosen;
  }
  // The second choice finds it listed already: one entry, and the list is still sent.
  fake().route("GET", settings_path, {Reply::json(200, member_settings({"/elsewhere"})),
                                      Reply::json(200, member_settings({"/elsewhere", documents.string()}))});
  // Drops the two PUTs of the loop above so that puts() sees just the next two. Announcements are
  // not dropped, which is why four are expected at the end.
  fake().forget_requests();
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(choose(documents).ok);
  // The first choice appends Documents to ["/elsewhere"]; the second finds both listed and sends
  // the same two entries, so the bodies are equal.
  EXPECT_EQ(puts(), std::vector<std::string>(2, folders_body({"/elsewhere", documents.string()})));
  // "/from-another-device" was in no body sent, just in the PUT answer, so the store holds the
  // server's list and not the one the command built.
  EXPECT_EQ(store->folder_paths(),
            (std::vector<std::string>{"/elsewhere", documents.string(), "/from-another-device"}));
  EXPECT_EQ(announced(), std::vector<std::string>(4, R"(["knowledge"])"));
}

TEST_F(KnowledgeFoldersTest, counts_every_readable_file_of_the_chosen_folder) {
  const auto many = documents / "many";
  fs::create_directories(many / "deeper");
  // Odd numbers go to "deeper" and even ones to the folder itself, 75 each, so 150 is reached only
  // if subfolders are counted and no lower limit cuts the count off.
  for (int i = 0; i < 150; ++i) std::ofstream(many / (i % 2 ? "deeper" : ".") / ("n" + std::to_string(i) + ".md")) << i;
  std::ofstream(many / "skipped.docx") << "not readable";
  fake().route("PUT", settings_path, Reply::json(200, member_settings({many.string()})));
  auto answer = choose(many);
  ASSERT_TRUE(answer.ok) << answer.sentence();
  EXPECT_EQ(answer.value.dump(), folder_answer(many, 150));
}

TEST_F(KnowledgeFoldersTest, keeps_hidden_and_system_folders_out_whoever_asks) {
  const auto keys = home / ".ssh";
  const auto inner = home / ".config" / "notes";
  // Each hidden folder is tried through the service and through the dialog, and both must give the
  // same sentence.
  for (const auto& hidden : {keys, inner}) {
    auto refused = add_for_assistant(hidden.string());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, hidden.string() + hidden_tail);
    EXPECT_EQ(choose(hidden).sentence(), hidden.string() + hidden_tail);
  }
  for (const char* tree : {"/proc", "/etc", "/usr"}) {
    auto refused = add_for_assistant(tree);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message,
              std::string(tree) + " is one of the system's folders or inside one: the AI engine reads only folders of "
                                  "your own files");
  }
  // The assistant's path is trimmed and checked like the member's.
  auto refused = add_for_assistant("  Documents ");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "Documents is not a folder");
  // The refusals above came before any request; the PUT route below is for the one path that is
  // accepted.
  EXPECT_TRUE(fake().requests().empty());

  fake().route("PUT", settings_path, Reply::json(200, member_settings({"/elsewhere", documents.string()})));
  auto added = add_for_assistant(" " + documents.string() + " ");
  ASSERT_TRUE(added.ok()) << added.error().message;
  EXPECT_EQ(added->path, documents.string());
  EXPECT_EQ(puts(), (std::vector<std::string>{folders_body({"/elsewhere", documents.string()})}));
}

// Removal compares the text as given, without trimming or resolving, unlike adding. An entry can
// therefore be removed even when its folder no longer exists.
TEST_F(KnowledgeFoldersTest, removes_every_entry_equal_byte_for_byte) {
  const std::string kept = documents.string();
  // The path is listed twice and one call must drop both, leaving "/elsewhere".
  fake().route("GET", settings_path, Reply::json(200, member_settings({kept, "/elsewhere", kept})));
  fake().route("PUT", settings_path, Reply::json(200, member_settings({"/elsewhere"})));
  // A list the server never sends, so that a call which removes nothing can be seen to leave the
  // store untouched.
  store->set_folder_paths({"/as-before"});
  struct Case {
    std::string path;
    bool removed;
  };
  // The matching path comes last because it replaces the planted list that the three cases before
  // it check for.
  const Case cases[] = {{kept + "/", false}, {" " + kept, false}, {"", false}, {kept, true}};
  for (const auto& c : cases) {
    auto answer = call("remove_knowledge_folder", {{"path", c.path}});
    ASSERT_TRUE(answer.ok) << answer.sentence();
    EXPECT_EQ(answer.value, c.removed) << c.path;
    EXPECT_EQ(store->folder_paths(), c.removed ? std::vector<std::string>{"/elsewhere"} : std::vector<std::string>{"/as-before"});
  }
  // Four calls but one PUT: without a match nothing is sent. The announcement goes out for each
  // call all the same.
  EXPECT_EQ(puts(), std::vector<std::string>{folders_body({"/elsewhere"})});
  EXPECT_EQ(announced(), std::vector<std::string>(4, R"(["knowledge"])"));
}

TEST_F(KnowledgeFoldersTest, a_failed_request_keeps_the_list_and_announces_nothing) {
  store->set_folder_paths({"/as-before"});
  const std::string refusal = "Settings are resting.";
  struct Case {
    bool get_fails;
    std::function<commands::Answer()> change;
  };
  // Each change runs once with the PUT failing and once with the GET failing, since either request
  // can end it.
  const Case cases[] = {
      {false, [&] { return choose(documents); }},
      {true, [&] { return choose(documents); }},
      {false, [&] { return call("remove_knowledge_folder", {{"path", "/elsewhere"}}); }},
      {true, [&] { return call("remove_knowledge_folder", {{"path", "/elsewhere"}}); }},
  };
  for (const auto& c : cases) {
    fake().route("GET", settings_path,
                 c.get_fails ? Reply::refusal(503, refusal) : Reply::json(200, member_settings({"/elsewhere"})));
    fake().route("PUT", settings_path, Reply::refusal(503, refusal));
    auto answer = c.change();
    EXPECT_FALSE(answer.ok);
    // The server's own message reaches the member unchanged, with no prefix.
    EXPECT_EQ(answer.sentence(), refusal) << c.get_fails;
  }
  EXPECT_EQ(store->folder_paths(), std::vector<std::string>{"/as-before"});
  EXPECT_TRUE(announced().empty());
}

}  // namespace
}  // namespace quorvel::commands
