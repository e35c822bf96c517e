// The real executable started in a home where an earlier version left its data folder in
// ~/Library/Application Support: the folder is moved whole to ~/.local/share, and the window opens
// signed in on what it holds.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "storage/db.hpp"
#include "support/fake_api.hpp"
#include "support/process.hpp"
#include "support/status_server.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"
#include "support/webdriver.hpp"

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace std::chrono_literals;

// Every regular file below the folder with its bytes.
std::map<std::string, std::string> files_below(const fs::path& folder) {
  std::map<std::string, std::string> found;
  for (auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) found[fs::relative(entry.path(), folder).string()] = slurp(entry.path());
  return found;
}

TEST(DataFolderMove, an_old_folder_is_moved_whole_and_the_window_opens_signed_in) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  FakeApi fake;
  route_ann_at_northwind(fake);
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-m", .org = "o1"});
  const fs::path now = home.data_folder();
  {
    auto database = db::open(now / "quorvel.db");
    ASSERT_TRUE(database.ok()) << database.error().message;
    ASSERT_TRUE(db::write_setting(**database, db::SettingKey::instructions, "Keep it short.").ok());
  }
  for (auto [name, text] : {std::pair{"files/Plan.md", "# The plan\n"}, std::pair{"files/notes/Ideas.txt", "ideas\n"},
                            std::pair{"links/l1.md", "a saved link\n"}}) {
    fs::create_directories((now / "knowledge" / name).parent_path());
    std::ofstream(now / "knowledge" / name, std::ios::binary) << text;
  }
  // Where the earlier version kept it.
  const fs::path old = home.path() / "Library" / "Application Support" / "net.veskand.quorvel";
  fs::create_directories(old.parent_path());
  fs::rename(now, old);
  fs::remove_all(home.path() / ".local");
  const auto before = files_below(old);

  const auto shots = screenshot_folder();
  fs::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, home.env(), shots / "data-folder-move.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);
  std::string sidebar;
  EXPECT_TRUE(sidebar_shows_the_status(page, sidebar)) << sidebar;
  EXPECT_GE(fake.count("GET", "/v1/orgs/o1/me/visits"), 1u) << "the calls go out with the moved session";

  EXPECT_FALSE(fs::exists(home.path() / "Library")) << "the emptied Library folders go too";
  auto after = files_below(now);
  for (const auto& [name, bytes] : before) {
    if (name.starts_with("quorvel.db") || name == "logs.jsonl") continue;  // the running application's own
    ASSERT_TRUE(after.contains(name)) << name;
    EXPECT_EQ(after[name], bytes) << name;
  }
  EXPECT_EQ(json::parse(slurp(now / "session.json"))["token"], "tok-m");
  {
    auto database = db::open(now / "quorvel.db");
    ASSERT_TRUE(database.ok()) << database.error().message;
    auto kept = db::read_setting(**database, db::SettingKey::instructions);
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(kept->value_or("none"), "Keep it short.");
  }
  std::string log;
  EXPECT_TRUE(eventually([&] {
    log = slurp(now / "logs.jsonl");
    // The entry's context comes last in its line, which is read as the application appends it.
    return log.find(R"("event":"data-folder-moved")") != std::string::npos && log.find(R"("how":"renamed")") != std::string::npos;
  }, 10s)) << log;
  EXPECT_TRUE(page.screenshot(shots / "data-folder-move.png"));
}

}  // namespace
}  // namespace quorvel::testing
