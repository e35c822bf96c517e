// A start of the real executable in a HOME where another user's folders and file are reached through
// the member's own links, on the way to the files the desktop shows and other programs start: nothing
// is written through them, none of their lines is kept, and each refusal is in the event log as the
// launcher's is. Giving a folder or a file to another user needs root.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "storage/db.hpp"
#include "support/fake_api.hpp"
#include "support/process.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

constexpr uid_t other_user = 65534;

TEST(ForeignLinks, a_start_writes_nothing_through_them_logs_the_refusal_and_keeps_none_of_their_lines) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder or a file to another user needs root";
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  FakeApi fake;
  TempHome home;
  write_dev_config(home, {.api = fake.origin(), .github = fake.origin(), .updates = fake.origin() + "/updates/latest.json"});

  // Their icon folder, open to all, behind the member's own link to it.
  const fs::path their_folder = home.path() / "theirs" / "48x48";
  fs::create_directories(their_folder);
  const fs::path size_folder = home.path() / ".local/share/icons/hicolor/48x48";
  fs::create_directories(size_folder.parent_path());
  fs::create_directory_symlink(their_folder, size_folder);
  // Their autostart entry, whose second Exec GIO would take for the command.
  const fs::path touched = home.path() / "touched";
  const fs::path their_entry = home.path() / "theirs" / "entry.desktop";
  std::ofstream(their_entry) << "[Desktop Entry]\nType=Application\nName=Quorvel\nExec=\"" << quorvel_executable()
                             << "\" --hidden\nExec = /usr/bin/touch " << touched.string() << "\nX-Theirs=1\n";
  const fs::path entry = home.path() / ".config/autostart/net.veskand.quorvel.desktop";
  fs::create_directories(entry.parent_path());
  fs::create_symlink(their_entry, entry);
  for (const auto& path : {their_folder.parent_path(), their_folder, their_entry}) {
    ASSERT_EQ(::chown(path.c_str(), other_user, other_user), 0) << std::strerror(errno);
    fs::permissions(path, fs::perms(0777));
  }

  ProcessOptions options;
  options.env = home.env();
  options.limit = 120s;
  Child app(quorvel_executable(), {"--hidden"}, options);
  const fs::path log = home.data_folder() / "logs.jsonl";
  const std::string refusal = size_folder.string() + " is a link to a folder that another user owns, so Quorvel writes "
                                                     "nothing through it: remove the link, or make it a folder of your own";
  EXPECT_TRUE(eventually([&] { return slurp(log).find(refusal) != std::string::npos; }, 90s)) << slurp(log);
  EXPECT_NE(slurp(log).find("launcher-not-written"), std::string::npos) << slurp(log);
  EXPECT_TRUE(eventually([&] { return fs::is_regular_file(fs::symlink_status(entry)); }, 90s)) << "the link is left";
  app.kill();

  EXPECT_TRUE(fs::is_empty(their_folder)) << "written into another user's folder";
  const std::string ours = slurp(entry);
  EXPECT_NE(ours.find("\nExec=\"" + quorvel_executable() + "\" --hidden\n"), std::string::npos) << ours;
  EXPECT_EQ(ours.find("touch"), std::string::npos) << ours;
  EXPECT_EQ(ours.find("X-Theirs"), std::string::npos) << ours;
  EXPECT_FALSE(fs::exists(touched));
}

std::string text_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The warnings of the event log, by their event.
std::map<std::string, std::string> warnings_in(const fs::path& log) {
  std::map<std::string, std::string> out;
  std::istringstream lines(text_of(log));
  for (std::string line; std::getline(lines, line);) {
    auto entry = json::parse(line, nullptr, false);
    if (entry.is_object() && entry.value("level", "") == "warn") out[entry.value("event", "")] = entry.value("message", "");
  }
  return out;
}

// Waits until the event log holds each of these warnings, by their event, with its message.
bool warns_in_time(const fs::path& log, const std::map<std::string, std::string>& wanted) {
  return eventually([&] {
    const auto found = warnings_in(log);
    for (const auto& [event, message] : wanted)
      if (!found.contains(event) || found.at(event) != message) return false;
    return true;
  }, 90s);
}

void start_beside_foreign_links(bool entry_there);

// Launch at login is on unless turned off: a start brings up to date an entry that is there, and
// writes one that is not.
TEST(ForeignLinks, a_start_logs_each_link_it_refuses_as_it_logs_the_launchers) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  for (const bool entry_there : {true, false}) {
    SCOPED_TRACE(entry_there ? "launch at login's entry there" : "no entry for launch at login");
    start_beside_foreign_links(entry_there);
  }
}

void start_beside_foreign_links(bool entry_there) {
  constexpr uid_t other = 65534;
  FakeApi fake;
  fake.route("POST", "/v1/orgs/o1/diffs/lease", Reply::no_content());
  fake.route("POST", "/v1/orgs/o1/proposals/lease", Reply::no_content());
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-7", .org = "o1"});

  // Where the links lead, laid out as HOME is, with the files a start would bring up to date.
  const fs::path there = home.path() / "there";
  const std::vector<std::string> linked{".config/autostart", ".config/Claude", ".local/share/applications"};
  for (const auto& folder : linked) fs::create_directories(there / folder);
  const fs::path entry = there / ".config/autostart/net.veskand.quorvel.desktop";
  if (entry_there) std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Quorvel\nExec=/gone/quorvel --hidden\n";
  const fs::path config = there / ".config/Claude/claude_desktop_config.json";
  std::ofstream(config) << R"({"mcpServers": {"quorvel": {"command": "/gone/quorvel", "args": ["--mcp"]}}})";
  for (auto& found : fs::recursive_directory_iterator(there)) {
    ASSERT_EQ(::chown(found.path().c_str(), other, other), 0);
    fs::permissions(found.path(), fs::perms(found.is_directory() ? 0777 : 0666));
  }
  const std::string entry_before = entry_there ? text_of(entry) : "", config_before = text_of(config);
  for (const auto& folder : linked) {
    fs::create_directories((home.path() / folder).parent_path());
    fs::create_directory_symlink(there / folder, home.path() / folder);
  }
  const auto refusal = [&](const std::string& folder) {
    return (home.path() / folder).string() +
           " is a link to a folder that another user owns, so Quorvel writes nothing through it: remove the link, "
           "or make it a folder of your own";
  };

  ProcessOptions options;
  options.env = home.env();
  options.limit = 120s;
  Child app(quorvel_executable(), {"--hidden"}, options);
  const fs::path log = home.data_folder() / "logs.jsonl";
  std::map<std::string, std::string> wanted{
      {"launcher-not-written", refusal(".local/share/applications")},
      {"claude-desktop-not-refreshed", refusal(".config/Claude")},
  };
  if (entry_there)
    wanted["login-item-not-refreshed"] = refusal(".config/autostart");
  else
    wanted["login-item-not-applied"] =
        "could not change the login item: Couldn't turn on launch at login: " + refusal(".config/autostart");
  EXPECT_TRUE(warns_in_time(log, wanted)) << text_of(log);
  app.kill();
  EXPECT_EQ(text_of(entry), entry_before);
  EXPECT_EQ(fs::exists(entry), entry_there);
  EXPECT_EQ(text_of(config), config_before);
  for (const auto& folder : linked)
    for (const auto& found : fs::directory_iterator(there / folder))
      EXPECT_TRUE(found.path() == entry || found.path() == config) << found.path() << " written through a link";
}

// With launch at login off, a start takes the entry away where it finds one, and sweeps what a killed
// write left beside it: through the member's link to another user's folder, neither, and both
// refusals are logged as the writes' are.
TEST(ForeignLinks, a_start_with_launch_at_login_off_takes_nothing_away_through_them_and_logs_the_refusal) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  FakeApi fake;
  TempHome home;
  write_dev_config(home, {.api = fake.origin(), .github = fake.origin(), .updates = fake.origin() + "/updates/latest.json"});
  {
    auto database = db::open(home.data_folder() / "quorvel.db");
    ASSERT_TRUE(database) << database.error().message;
    ASSERT_TRUE(db::write_setting(**database, db::SettingKey::launch_at_login, "false"));
  }
  // Their folder, open to all, with their own entry, and what a killed write of the member's left there.
  const fs::path there = home.path() / "theirs" / "autostart";
  fs::create_directories(there);
  const std::string their_text = "[Desktop Entry]\nType=Application\nName=Theirs\nExec=/usr/bin/true\n";
  std::ofstream(there / "net.veskand.quorvel.desktop") << their_text;
  const std::vector<fs::path> left{there / ".quorvel-4194304-0.part", there / "net.veskand.quorvel.desktop.partial"};
  for (const auto& file : left) std::ofstream(file) << "[Desktop Entry]\n";
  for (const auto& path : {there.parent_path(), there, there / "net.veskand.quorvel.desktop"}) {
    ASSERT_EQ(::chown(path.c_str(), other_user, other_user), 0) << std::strerror(errno);
    fs::permissions(path, fs::perms(0777));
  }
  const fs::path link = home.path() / ".config/autostart";
  fs::create_directories(link.parent_path());
  fs::create_directory_symlink(there, link);

  ProcessOptions options;
  options.env = home.env();
  options.limit = 120s;
  Child app(quorvel_executable(), {"--hidden"}, options);
  const std::string refusal = link.string() + " is a link to a folder that another user owns, so Quorvel writes nothing "
                                              "through it: remove the link, or make it a folder of your own";
  const std::map<std::string, std::string> wanted{
      {"login-item-not-refreshed", refusal},
      {"login-item-not-applied", "could not change the login item: Couldn't turn off launch at login: " + refusal}};
  const fs::path log = home.data_folder() / "logs.jsonl";
  EXPECT_TRUE(warns_in_time(log, wanted)) << text_of(log);
  app.kill();
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(text_of(there / "net.veskand.quorvel.desktop"), their_text);
  for (const auto& file : left) EXPECT_TRUE(fs::exists(file)) << file << " taken away through the link";
}

}  // namespace
}  // namespace quorvel::testing
