/*
 * Runs the real start-up step through run_setup on a headless application and checks what it
 * leaves behind. A Home gives a test its own temporary home folder, data folder and application;
 * the test plants files there first, because the start reads them, and only then calls start().
 * Results are read back from the data folder, the entries in logs.jsonl, the application's state
 * and its window. The failure tests plant obstacles to tell steps that end the start from steps it
 * goes on past. The time zone tests swap the closed port for a fake server and look at what
 * reaches it.
 */
#include "start/setup.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "config.hpp"
#include "headless_app.hpp"
#include "schedule/local_time.hpp"
#include "storage/db.hpp"
#include "storage/log_file.hpp"
#include "support/fake_api.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"
#include "transport/cloud.hpp"
#include "updates/checker.hpp"
#include "workers/monitor.hpp"

namespace quorvel {
namespace {

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Makes missing parent folders and replaces an existing file. The stream is a temporary, so the
// text is flushed and closed before the next statement runs.
void write_file(const fs::path& p, std::string_view text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Masks off the file type bits, so a folder whose st_mode is 040700 gives 0700. A path that can't
// be read gives 0, which no expected mode equals.
unsigned mode_of(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Reads one JSON object per line. A missing log gives an empty list, while a line that isn't whole
// JSON throws and fails the test.
std::vector<json> log_entries(const fs::path& folder) {
  std::vector<json> entries;
  std::ifstream in(folder / "logs.jsonl");
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) entries.push_back(json::parse(line));
  return entries;
}

// Entries come back in the order they were logged. An entry without an "event" key compares as
// null and is passed over.
std::vector<json> entries_named(const fs::path& folder, std::string_view event) {
  std::vector<json> found;
  for (auto& e : log_entries(folder))
    if (e["event"] == event) found.push_back(e);
  return found;
}

// A home of its own with a headless application in it.
struct Home {
  // HOME belongs to the whole process, so each new Home points it at its own folder again, even
  // after a case that unset it.
  Home() {
    ::setenv("HOME", home.path().c_str(), 1);
    // The start fails without a resource folder, and the state's extension folder is the
    // "extension" folder beneath it.
    app.set_resource_folder(home.path() / "resources");
    // Nothing here may reach a real server: the API points at a closed local port.
    write_file(folder / "dev-config.json", R"({"api":"http://127.0.0.1:9"})");
  }

  // The first argument stands for the program's path, so the default is a start without options,
  // which shows the window.
  quorvel::core::Result<void> start(std::vector<std::string> args = {"quorvel"}) { return run_setup(app, std::move(args)); }
  // A session with a token but no working organisation. Whether it survives the start depends on
  // the stage in cloud.json.
  void save_session() { write_file(folder / "session.json", R"({"token":"tok","org":null})"); }

  // No log is installed until the start installs its own, and it is let go after the application.
  logs::Scope log;
  // The order of these members matters: folder is computed from home, and the application,
  // declared last, is destroyed while its home folder still exists.
  testing::TempHome home;
  fs::path folder = home.data_folder();
  HeadlessApp app;
};

// googletest builds a new fixture for each test, so every test here starts from its own home and
// application.
class Setup : public ::testing::Test, public Home {
 protected:
  // ASSERT_TRUE returns from this helper only, so the calling test still runs its own checks after
  // a failed start.
  void start_ok(std::vector<std::string> args = {"quorvel"}) {
    auto r = start(std::move(args));
    ASSERT_TRUE(r.ok()) << r.error().message;
  }
};

TEST_F(Setup, first_start_prepares_the_data_folder_and_shows_the_window) {
  // Home's constructor made the data folder by writing this file. Both must go for a first start,
  // the file first, since fs::remove refuses a folder that isn't empty.
  fs::remove(folder / "dev-config.json");
  fs::remove(folder);
  start_ok();

  EXPECT_EQ(mode_of(folder), 0700u);
  // With no marker on disk the start writes the "needed" stage, which the state below reports as
  // moving.
  EXPECT_EQ(testing::slurp(folder / "cloud.json"), R"({"stage":"needed","copy":null})");
  auto started = entries_named(folder, "started");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0]["level"], "info");
  EXPECT_EQ(started[0]["message"], "Quorvel 2.17.0");
  EXPECT_EQ(started[0]["context"], (json{{"os", "linux"}, {"arch", std::string(config::arch)}}));

  auto db = db::Connection::open(folder / "quorvel.db");
  ASSERT_TRUE(db.ok());
  // A failed query becomes 0 here, so it shows up as a mismatch and not as an access to a missing
  // value.
  EXPECT_EQ(db->query_integer("PRAGMA user_version").value_or(0), 58);

  EXPECT_TRUE(fs::is_directory(folder / "knowledge" / "files"));
  EXPECT_TRUE(fs::is_directory(folder / "knowledge" / "links"));
  EXPECT_TRUE(fs::is_directory(folder / "skills"));
  EXPECT_FALSE(fs::exists(folder / "scratch"));
  // Nothing has saved launch_at_login in this new database, so an unset setting counts as on.
  EXPECT_EQ(app.login_item(), true);

  auto state = app.state<AppState>();
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(state->cloud->moving());
  EXPECT_FALSE(state->cloud->signed_in());
  EXPECT_EQ(state->extension_folder, home.path() / "resources" / "extension");
  EXPECT_EQ(state->downloads_folder, home.path() / "Downloads");
  EXPECT_EQ(state->app_version, "2.17.0");
  ASSERT_TRUE(state->data_move.has_value());
  EXPECT_NE(state->live, nullptr);
  EXPECT_NE(state->diff_slot, nullptr);
  EXPECT_NE(app.state<Monitor>(), nullptr);
  EXPECT_NE(app.state<updates::Updates>(), nullptr);

  EXPECT_EQ(app.tray_icons_built(), 1);
  auto window = app.window();
  EXPECT_EQ(window.title, "Quorvel");
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(window.focused);
}

TEST_F(Setup, a_hidden_start_does_everything_but_show_the_window) {
  start_ok({"quorvel", "--hidden"});
  EXPECT_NE(app.state<AppState>(), nullptr);
  EXPECT_EQ(app.window().title, "Quorvel");
  EXPECT_FALSE(app.window().visible);
  // The count also catches a window that was shown and then hidden again, which the visible flag
  // alone would miss.
  EXPECT_EQ(app.window().shown, 0);
  // Only the exact argument hides it.
  HeadlessApp other;
  // The second application starts on the data folder the first has already prepared. "--Hidden"
  // differs in case and "hidden" lacks the dashes, so neither hides the window.
  other.set_resource_folder(home.path() / "resources");
  ASSERT_TRUE(run_setup(other, {"quorvel", "--Hidden", "hidden"}).ok());
  EXPECT_TRUE(other.window().visible);
}

// There is a session.json but no cloud.json: the start writes the marker as "needed" and deletes
// the session, so the device ends signed out.
TEST_F(Setup, forgets_the_session_when_the_marker_was_missing) {
  save_session();
  start_ok();
  EXPECT_FALSE(fs::exists(folder / "session.json"));
  EXPECT_FALSE(app.state<AppState>()->cloud->signed_in());
  EXPECT_EQ(testing::slurp(folder / "cloud.json"), R"({"stage":"needed","copy":null})");
}

// "moved" is the stage that ends the move: the session is kept, moving() is false and the marker
// keeps its text.
TEST_F(Setup, keeps_the_session_after_a_finished_move) {
  save_session();
  write_file(folder / "cloud.json", R"({"stage":"moved","copy":"/b/quorvel.db"})");
  start_ok();
  EXPECT_TRUE(fs::exists(folder / "session.json"));
  auto state = app.state<AppState>();
  EXPECT_TRUE(state->cloud->signed_in());
  EXPECT_FALSE(state->cloud->moving());
  EXPECT_EQ(testing::slurp(folder / "cloud.json"), R"({"stage":"moved","copy":"/b/quorvel.db"})");
}

// The extra "note" key is dropped in the rewrite. "moving" counts as an unfinished move just as
// "needed" does, but it keeps the session.
TEST_F(Setup, rewrites_a_moving_marker_with_only_its_stage_and_copy) {
  save_session();
  write_file(folder / "cloud.json", R"({"stage":"moving","copy":"/b/q.db","note":"left by hand"})");
  start_ok();
  EXPECT_EQ(testing::slurp(folder / "cloud.json"), R"({"stage":"moving","copy":"/b/q.db"})");
  EXPECT_TRUE(fs::exists(folder / "session.json"));
  EXPECT_TRUE(app.state<AppState>()->cloud->moving());
}

// "finished" is not a stage the start knows, so the result is the same as with no file: marker
// back to "needed", session gone.
TEST_F(Setup, counts_an_unknown_stage_as_a_missing_marker) {
  save_session();
  write_file(folder / "cloud.json", R"({"stage":"finished","copy":null})");
  start_ok();
  EXPECT_FALSE(fs::exists(folder / "session.json"));
  EXPECT_EQ(testing::slurp(folder / "cloud.json"), R"({"stage":"needed","copy":null})");
}

TEST_F(Setup, follows_the_launch_at_login_setting) {
  {
    fs::create_directories(folder);
    // The setting must be in the database before the start reads it. The enclosing block lets this
    // handle go before the start opens the same file.
    auto database = db::open(folder / "quorvel.db");
    ASSERT_TRUE(database.ok());
    ASSERT_TRUE(db::write_setting(**database, db::SettingKey::launch_at_login, "false").ok());
  }
  // Begins with the login item on, so the false below can only come from the start turning it off.
  app.set_login_item_state(true);
  start_ok();
  EXPECT_EQ(app.login_item(), false);
}

TEST_F(Setup, moves_the_old_data_folder_first_and_logs_it) {
  write_file(folder / "knowledge" / "files" / "Plan.md", "# The plan\n");
  const fs::path old = home.path() / "Library" / "Application Support" / "net.veskand.quorvel";
  fs::create_directories(old.parent_path());
  // Renaming takes the new folder away altogether, so the start finds only the old one and can
  // move it by a plain rename, logged as "renamed".
  fs::rename(folder, old);
  start_ok();
  // The parents left empty by the move are removed too, here "Application Support" and "Library".
  EXPECT_FALSE(fs::exists(home.path() / "Library"));
  EXPECT_EQ(testing::slurp(folder / "knowledge" / "files" / "Plan.md"), "# The plan\n");
  auto moved = entries_named(folder, "data-folder-moved");
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0]["context"], (json{{"from", old.string()}, {"to", folder.string()}, {"how", "renamed"}}));
  EXPECT_TRUE(entries_named(folder, "old-data-folder-left").empty());
}

// Home's constructor has already made the new folder, so planting the old one gives both. The old
// one's files must stay as they were, with one warning naming it.
TEST_F(Setup, with_both_folders_uses_the_new_one_and_logs_the_old_one_left) {
  const fs::path old = home.path() / "Library" / "Application Support" / "net.veskand.quorvel";
  write_file(old / "session.json", R"({"token":"older","org":null})");
  start_ok();
  EXPECT_EQ(testing::slurp(old / "session.json"), R"({"token":"older","org":null})");
  auto left = entries_named(folder, "old-data-folder-left");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]["level"], "warn");
  EXPECT_EQ(left[0]["context"], (json{{"folder", old.string()}}));
  EXPECT_TRUE(entries_named(folder, "data-folder-moved").empty());
}

TEST(SetupFailures, stop_at_a_fatal_step_with_its_sentence) {
  struct Case {
    // The expected start of the message is a function because paths in it are known only once the
    // case's Home exists. An empty text accepts any message that isn't empty.
    std::string name;
    std::function<void(Home&)> arrange;
    std::function<std::string(Home&)> starts_with;
  };
  auto text = [](std::string t) { return [t](Home&) { return t; }; };
  // Most obstacles are a file where a folder is needed, or a folder where a file is needed. Unlike
  // permission bits, they also stop root. The inner "x" keeps such a folder from being empty, so
  // it can't simply be removed or replaced.
  const std::vector<Case> cases = {
      {"another build's configuration", [](Home& h) { h.app.set_bundle_identifier("net.veskand.quorvel.dev"); },
       text("this Quorvel build runs with the config of net.veskand.quorvel.dev; start it with `scripts/run`")},
      {"no home folder", [](Home&) { ::unsetenv("HOME"); }, text("could not find the user's data folder")},
      {"the data folder cannot be made",
       [](Home& h) {
         // The constructor has already made the data folder below ".local", so the tree must go
         // before a plain file can take its name.
         fs::remove_all(h.home.path() / ".local");
         write_file(h.home.path() / ".local", "a file");
       },
       [](Home& h) { return (h.home.path() / ".local").string(); }},
      {"the database cannot be opened", [](Home& h) { fs::create_directories(h.folder / "quorvel.db" / "x"); }, text("")},
      {"the knowledge folder cannot be made", [](Home& h) { write_file(h.folder / "knowledge", "x"); },
       [](Home& h) { return (h.folder / "knowledge").string(); }},
      {"the skills folder cannot be made", [](Home& h) { write_file(h.folder / "skills", "x"); },
       [](Home& h) { return (h.folder / "skills").string(); }},
      {"the marker cannot be written", [](Home& h) { fs::create_directories(h.folder / "cloud.json" / "x"); },
       [](Home& h) { return (h.folder / "cloud.json").string() + " can't be written: "; }},
      {"the session cannot be forgotten", [](Home& h) { fs::create_directories(h.folder / "session.json" / "x"); },
       text("the session file ")},
      {"no resource folder", [](Home& h) { h.app.set_resource_folder(std::nullopt); }, text("")},
      {"no menu-bar icon", [](Home& h) { h.app.fail_tray_icon("no status notifier host"); }, text("no status notifier host")},
      {"no title", [](Home& h) { h.app.fail_title("the window is gone"); }, text("the window is gone")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made inside the loop, so one case's obstacles, or its missing HOME, don't reach the next.
    Home h;
    c.arrange(h);
    auto r = h.start();
    ASSERT_FALSE(r.ok());
    EXPECT_FALSE(r.error().message.empty());
    EXPECT_TRUE(r.error().message.starts_with(c.starts_with(h))) << r.error().message;
    // A fatal step is the last one: the window is never shown.
    EXPECT_FALSE(h.app.window().visible);
  }
}

// Three things go wrong at once: the login item can't be set, another program's configuration
// isn't JSON, and the session file is unreadable. The start still succeeds and leaves that
// configuration as it found it.
TEST(SetupFailures, go_on_past_a_best_effort_step) {
  Home h;
  h.app.fail_login_item("", "the autostart folder is read-only");
  write_file(h.home.path() / ".config" / "Claude" / "claude_desktop_config.json", "{not json");
  write_file(h.folder / "session.json", "{not a session");
  ASSERT_TRUE(h.start().ok());
  EXPECT_EQ(h.app.login_item(), std::nullopt);
  EXPECT_EQ(testing::slurp(h.home.path() / ".config" / "Claude" / "claude_desktop_config.json"), "{not json");
  EXPECT_TRUE(h.app.window().visible);
}

// The event log is installed once per process, so each case runs in a test of its own.
struct BrowserCase {
  // Also becomes the end of the test's name, so it may hold only letters, digits and underscores.
  std::string name;
  std::function<void(const fs::path&)> arrange;
  bool folder_stays;
  // The exact message expected in the single "browser-store-not-removed" entry; nullopt means
  // there must be no such entry.
  std::optional<std::string> warning;
};

// googletest finds this by argument-dependent lookup, so it must stay in BrowserCase's namespace.
// Without it a failure prints the struct's raw bytes.
void PrintTo(const BrowserCase& c, std::ostream* os) { *os << c.name; }

class OldBrowserData : public ::testing::TestWithParam<BrowserCase> {};

TEST_P(OldBrowserData, is_removed_or_kept_with_a_warning) {
  const auto& c = GetParam();
  Home h;
  auto browser = h.folder / "browser";
  c.arrange(browser);
  ASSERT_TRUE(h.start().ok());
  EXPECT_EQ(fs::exists(browser), c.folder_stays);
  auto warnings = entries_named(h.folder, "browser-store-not-removed");
  if (c.warning) {
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0]["level"], "warn");
    EXPECT_EQ(warnings[0]["message"], *c.warning);
    EXPECT_EQ(warnings[0]["context"], (json{{"folder", browser.string()}}));
  } else {
    EXPECT_TRUE(warnings.empty());
  }
  // This event is for a removal that was tried and failed, which is different from a folder kept
  // on purpose.
  EXPECT_TRUE(entries_named(h.folder, "browser-folder-not-removed").empty());
}

// The folder stays only when "store" holds a usable UUID. Surrounding white space, braces,
// capitals and missing hyphens are all accepted; the nil UUID counts as no store, so that folder
// is removed.
INSTANTIATE_TEST_SUITE_P(
    Cases, OldBrowserData,
    ::testing::Values(
        BrowserCase{"no_store_file", [](const fs::path& b) { fs::create_directories(b / "cache"); }, false, std::nullopt},
        BrowserCase{"a_store_that_is_no_uuid", [](const fs::path& b) { write_file(b / "store", "not-a-uuid"); }, false,
                    std::nullopt},
        BrowserCase{"the_nil_uuid",
                    [](const fs::path& b) { write_file(b / "store", "00000000-0000-0000-0000-000000000000"); }, false,
                    std::nullopt},
        BrowserCase{"a_valid_uuid",
                    [](const fs::path& b) { write_file(b / "store", " 67e55044-10b1-426f-9247-bb680e5fe0c8\n"); },
                    true, "macOS 14 or later needed"},
        BrowserCase{"a_braced_uuid",
                    [](const fs::path& b) { write_file(b / "store", "{67E55044-10B1-426F-9247-BB680E5FE0C8}"); }, true,
                    "macOS 14 or later needed"},
        BrowserCase{"a_simple_uuid", [](const fs::path& b) { write_file(b / "store", "67e5504410b1426f9247bb680e5fe0c8"); },
                    true, "macOS 14 or later needed"}),
    [](const auto& info) { return info.param.name; });

// Only a folder is treated as old browser data; a file of the same name is neither removed nor a
// reason to fail.
TEST(OldBrowserFolder, leaves_a_plain_file_alone) {
  Home h;
  write_file(h.folder / "browser", "just a file");
  ASSERT_TRUE(h.start().ok());
  EXPECT_EQ(testing::slurp(h.folder / "browser"), "just a file");
}

TEST(OldBrowserFolder, warns_when_the_folder_cannot_be_removed) {
  Home h;
  auto browser = h.folder / "browser";
  // Deleting a file needs write permission on its folder, so mode 0500 on "inner" blocks the
  // removal. The mode is put back after the start so that the tree can be deleted later.
  write_file(browser / "inner" / "file", "x");
  ::chmod((browser / "inner").c_str(), 0500);
  // Root ignores permission bits, so the removal would succeed and there would be no warning to
  // check.
  if (::geteuid() == 0) GTEST_SKIP() << "root removes it all the same";
  ASSERT_TRUE(h.start().ok());
  ::chmod((browser / "inner").c_str(), 0700);
  auto warnings = entries_named(h.folder, "browser-folder-not-removed");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0]["context"], (json{{"folder", browser.string()}}));
}

TEST(EventLog, a_log_that_cannot_be_opened_leaves_the_run_without_one) {
  Home h;
  // A folder at the log's path can't be opened as a file. Unlike the database, the log isn't
  // needed for the start to succeed.
  std::filesystem::create_directories(h.folder / "logs.jsonl" / "in-the-way");
  ASSERT_TRUE(h.start().ok());
  EXPECT_NE(h.app.state<AppState>(), nullptr);
  EXPECT_TRUE(h.app.window().visible);
}

TEST(EventLog, a_leftover_compaction_file_is_removed_at_start) {
  Home h;
  write_file(h.folder / "logs.jsonl.tmp", "half a compaction");
  ASSERT_TRUE(h.start().ok());
  EXPECT_FALSE(fs::exists(h.folder / "logs.jsonl.tmp"));
}

TEST(TimeZoneReport, sends_the_zone_once_for_a_member_with_an_organisation) {
  auto zone = schedule::system_time_zone();
  if (!zone) GTEST_SKIP() << "this machine names no time zone";
  // Declared before Home, so the server outlives the application that sends to it.
  testing::FakeApi api;
  api.route("PUT", "/v1/orgs/o1/me/settings", testing::Reply::json(200, "{}"));
  Home h;
  // Replaces the closed port that Home's constructor wrote, and must do so before the start reads
  // the file.
  write_file(h.folder / "dev-config.json", json{{"api", api.origin()}}.dump());
  // Without a "moved" marker the start would forget the session below, and there would be no
  // member to report for.
  write_file(h.folder / "cloud.json", R"({"stage":"moved","copy":null})");
  write_file(h.folder / "session.json", R"({"token":"tok","org":"o1"})");
  ASSERT_TRUE(h.start().ok());
  // Any request ends this wait, perhaps one from the change listener, so the loop below looks for
  // the settings request itself.
  ASSERT_TRUE(api.wait_for_requests(1));
  // The change listener may reach the server as well; only the settings matter here.
  std::vector<testing::Recorded> sent;
  // Looks every 20 ms for at most 10 seconds and stops after the first pass that finds a match, so
  // the count covers requests recorded up to then.
  for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       sent.empty() && std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
    for (auto& r : api.requests())
      if (r.target == "/v1/orgs/o1/me/settings") sent.push_back(std::move(r));
  }
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "PUT");
  // Compares the whole body, so any field besides timeZone would fail the test.
  EXPECT_EQ(json::parse(sent[0].body), (json{{"timeZone", *zone}}));
  EXPECT_EQ(sent[0].header("authorization"), "Bearer tok");
}

TEST(TimeZoneReport, sends_nothing_while_signed_out_or_without_an_organisation) {
  testing::FakeApi api;
  Home h;
  write_file(h.folder / "dev-config.json", json{{"api", api.origin()}}.dump());
  write_file(h.folder / "cloud.json", R"({"stage":"moved","copy":null})");
  // The token is there but the organisation is null, so there is no organisation whose settings
  // could take the zone.
  write_file(h.folder / "session.json", R"({"token":"tok","org":null})");
  ASSERT_TRUE(h.start().ok());
  // Passes only after the full 500 ms without a request of any kind, not just none for the
  // settings.
  EXPECT_FALSE(api.wait_for_requests(1, std::chrono::milliseconds(500)));
}

}  // namespace
}  // namespace quorvel
