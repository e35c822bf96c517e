#include "shell/autostart.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/wait.hpp"

namespace quorvel::shell::autostart {
namespace {

using testing::slurp;

class Autostart : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quorvel-autostart-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    home_ = tmpl;
    if (const char* h = std::getenv("HOME")) old_home_ = h;
    ::setenv("HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    if (old_home_) ::setenv("HOME", old_home_->c_str(), 1);
    std::filesystem::remove_all(home_);
  }
  std::filesystem::path home_;
  std::optional<std::string> old_home_;
};

TEST_F(Autostart, turning_on_writes_an_entry_that_starts_hidden_and_off_removes_it) {
  EXPECT_FALSE(is_enabled());
  ASSERT_TRUE(enable("/opt/Quorvel/quorvel"));
  auto path = home_ / ".config/autostart/net.veskand.quorvel.desktop";
  EXPECT_EQ(*entry_path(), path);
  EXPECT_TRUE(is_enabled());
  std::string text = slurp(path);
  EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
  EXPECT_NE(text.find("\nExec=\"/opt/Quorvel/quorvel\" --hidden\n"), std::string::npos) << text;
  // The session skips it once the program is gone (a removed package, say).
  EXPECT_NE(text.find("\nTryExec=/opt/Quorvel/quorvel\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nName=Quorvel\n"), std::string::npos);
  ASSERT_TRUE(enable("/opt/Quorvel/quorvel"));  // again: still one entry
  ASSERT_TRUE(disable());
  EXPECT_FALSE(is_enabled());
  ASSERT_TRUE(disable());  // turning off twice is fine
}

TEST_F(Autostart, a_start_brings_the_entry_s_program_up_to_date_and_keeps_the_rest) {
  ASSERT_TRUE(refresh("/opt/new/quorvel"));
  EXPECT_FALSE(is_enabled()) << "launch at login stays off";
  ASSERT_TRUE(enable("/opt/old/quorvel"));
  auto path = home_ / ".config/autostart/net.veskand.quorvel.desktop";
  // The member's desktop turned it off in the entry itself.
  std::ofstream(path, std::ios::app) << "Hidden=true\n";
  ASSERT_TRUE(refresh("/opt/new/quorvel"));
  EXPECT_EQ(slurp(path), "[Desktop Entry]\nType=Application\nName=Quorvel\nTryExec=/opt/new/quorvel\n"
                         "Exec=\"/opt/new/quorvel\" --hidden\nTerminal=false\nX-GNOME-Autostart-enabled=true\nHidden=true\n");
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  ASSERT_TRUE(refresh("/opt/new/quorvel"));
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino) << "an entry already right is left untouched";
}

TEST_F(Autostart, a_start_gives_an_entry_without_a_try_exec_one_before_its_exec) {
  auto path = home_ / ".config/autostart/net.veskand.quorvel.desktop";
  std::filesystem::create_directories(path.parent_path());
  // As earlier versions wrote it; then moved, or the same program.
  const std::string old = "[Desktop Entry]\nType=Application\nName=Quorvel\nExec=\"/opt/old/quorvel\" --hidden\n"
                          "Terminal=false\nX-GNOME-Autostart-enabled=true\n";
  for (const char* now : {"/opt/new/quorvel", "/opt/old/quorvel"}) {
    std::ofstream(path) << old;
    ASSERT_TRUE(refresh(now));
    EXPECT_EQ(slurp(path), "[Desktop Entry]\nType=Application\nName=Quorvel\nTryExec=" + std::string(now) + "\nExec=\"" + now +
                               "\" --hidden\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
  }
  // A TryExec the member's desktop moved after the Exec is brought up to date where it stands.
  std::ofstream(path) << "[Desktop Entry]\nExec=\"/opt/old/quorvel\" --hidden\nTryExec=/opt/old/quorvel\n";
  ASSERT_TRUE(refresh("/opt/new/quorvel"));
  EXPECT_EQ(slurp(path), "[Desktop Entry]\nExec=\"/opt/new/quorvel\" --hidden\nTryExec=/opt/new/quorvel\n");
}

TEST(AutostartEntry, quotes_a_program_path_with_special_characters) {
  struct Case {
    std::string path, exec;
  };
  for (const Case& c : std::vector<Case>{{"/home/a b/q", R"("/home/a b/q")"},
                                         {"/x/100%/q", R"(nice -n 0 "/x/100%%/q")"},
                                         {"/x/a=b%c/q", R"(nice -n 0 "/x/a=b%%c/q")"},
                                         {"/x/$HOME/q", R"("/x/\\$HOME/q")"},
                                         {"/x/a\"b/q", R"("/x/a\\"b/q")"},
                                         {"/x/a\\b/q", R"("/x/a\\\\b/q")"}}) {
    EXPECT_NE(entry_text(c.path).find("Exec=" + c.exec + " --hidden\n"), std::string::npos) << entry_text(c.path);
  }
}

}  // namespace
}  // namespace quorvel::shell::autostart
