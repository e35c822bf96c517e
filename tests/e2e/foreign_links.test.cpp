// A start of the real executable in a HOME where another user's folder and file are reached through
// links: the launcher's icons and the autostart entry, which the desktop shows and the next login
// starts. Giving a folder or a file to another user needs root.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/fake_api.hpp"
#include "support/process.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;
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

}  // namespace
}  // namespace quorvel::testing
