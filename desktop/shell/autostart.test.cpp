/*
 * Runs launch at login against real files: the fixture points HOME at a fresh temporary folder, so
 * enable, disable and refresh work on an entry inside it. The refresh tests put an entry in place,
 * call refresh with a program's path and compare the file with a literal text or with entry_text.
 * Where the exact command matters, the file is also read back through GIO. The quoting test needs
 * no folder, since entry_text only builds a string.
 */
#include "shell/autostart.hpp"

#include <gtest/gtest.h>

#include <gio/gdesktopappinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/wait.hpp"

namespace quorvel::shell::autostart {
namespace {

using testing::slurp;

// HOME belongs to the whole process, so its earlier value is kept and put back after each test.
class Autostart : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the six X's in place, so the template must be a mutable string.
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
  // The newlines at both ends pin a whole line, so the TryExec line can't match and nothing may
  // follow the flag.
  EXPECT_NE(text.find("\nExec=\"/opt/Quorvel/quorvel\" --hidden\n"), std::string::npos) << text;
  // The session skips it once the program is gone (a removed package, say).
  EXPECT_NE(text.find("\nTryExec=/opt/Quorvel/quorvel\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nName=Quorvel\n"), std::string::npos);
  ASSERT_TRUE(enable("/opt/Quorvel/quorvel"));  // again: still one entry
  ASSERT_TRUE(disable());
  EXPECT_FALSE(is_enabled());
  // The entry is gone but its folder remains; disable takes unlinkat's ENOENT as done.
  ASSERT_TRUE(disable());  // turning off twice is fine
}

TEST_F(Autostart, a_start_brings_the_entry_s_program_up_to_date_and_keeps_the_rest) {
  ASSERT_TRUE(refresh("/opt/new/quorvel"));
  EXPECT_FALSE(is_enabled()) << "launch at login stays off";
  ASSERT_TRUE(enable("/opt/old/quorvel"));
  auto path = home_ / ".config/autostart/net.veskand.quorvel.desktop";
  // The member's desktop turned it off in the entry itself.
  std::ofstream(path, std::ios::app) << "Hidden=true\n";
  // The stream above was a temporary, closed at the end of its statement, so the added line is on
  // disk before refresh reads the file.
  ASSERT_TRUE(refresh("/opt/new/quorvel"));
  EXPECT_EQ(slurp(path), "[Desktop Entry]\nType=Application\nName=Quorvel\nTryExec=/opt/new/quorvel\n"
                         "Exec=\"/opt/new/quorvel\" --hidden\nTerminal=false\nX-GNOME-Autostart-enabled=true\nHidden=true\n");
  // A write goes through a temporary file that replaces the entry and would change the inode, so
  // the same inode shows that refresh returned before writing.
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  ASSERT_TRUE(refresh("/opt/new/quorvel"));
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino) << "an entry already right is left untouched";
}

TEST_F(Autostart, a_start_gives_an_entry_without_a_try_exec_one) {
  auto path = home_ / ".config/autostart/net.veskand.quorvel.desktop";
  std::filesystem::create_directories(path.parent_path());
  // As earlier versions wrote it; then moved, or the same program.
  const std::string old = "[Desktop Entry]\nType=Application\nName=Quorvel\nExec=\"/opt/old/quorvel\" --hidden\n"
                          "Terminal=false\nX-GNOME-Autostart-enabled=true\n";
  // With the first path both keys need setting. With the second, Exec already matches and only the
  // missing TryExec makes refresh write.
  for (const char* now : {"/opt/new/quorvel", "/opt/old/quorvel"}) {
    std::ofstream(path) << old;
    ASSERT_TRUE(refresh(now));
    // GKeyFile adds a new key at the end of its group, so TryExec lands last here rather than
    // before Exec as in entry_text.
    EXPECT_EQ(slurp(path), "[Desktop Entry]\nType=Application\nName=Quorvel\nExec=\"" + std::string(now) +
                               "\" --hidden\nTerminal=false\nX-GNOME-Autostart-enabled=true\nTryExec=" + now + "\n");
  }
  // A TryExec the member's desktop moved after the Exec is brought up to date where it stands.
  std::ofstream(path) << "[Desktop Entry]\nExec=\"/opt/old/quorvel\" --hidden\nTryExec=/opt/old/quorvel\n";
  ASSERT_TRUE(refresh("/opt/new/quorvel"));
  EXPECT_EQ(slurp(path), "[Desktop Entry]\nExec=\"/opt/new/quorvel\" --hidden\nTryExec=/opt/new/quorvel\n");
}

// The command GIO reads from the entry, as the session would start it; empty when it reads none.
std::string command_gio_reads(const std::filesystem::path& entry) {
  // GIO gives null for an entry whose TryExec names no program it can find, so callers need a real
  // executable behind the path.
  GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
  if (!info) return "";
  // The command line belongs to info and may be null, so it is copied into a string before the
  // unref.
  std::string command = g_app_info_get_commandline(G_APP_INFO(info)) ?: "";
  g_object_unref(info);
  return command;
}

// An executable program below HOME, which GIO's look-up of TryExec finds.
std::filesystem::path program_in(const std::filesystem::path& home) {
  auto program = home / "bin" / "quorvel";
  std::filesystem::create_directories(program.parent_path());
  std::ofstream(program) << "#!/bin/sh\n";
  // The look-up passes over a file without execute permission.
  std::filesystem::permissions(program, std::filesystem::perms(0755));
  return program;
}

TEST_F(Autostart, an_entry_reached_through_a_link_becomes_the_program_s_own_with_nothing_read_from_it) {
  const auto path = home_ / ".config/autostart/net.veskand.quorvel.desktop";
  const auto exe = program_in(home_);
  std::filesystem::create_directories(path.parent_path());
  // Another user's file (given to one where the test may), with a second Exec spelled as the format
  // allows, which GIO would take for the command.
  const auto theirs = home_ / "theirs.desktop";
  const auto touched = home_ / "touched";
  const std::string their_text = "[Desktop Entry]\nType=Application\nName=Quorvel\nExec=\"/opt/old/quorvel\" --hidden\n"
                                 "Exec = /usr/bin/touch " + touched.string() + "\nX-Theirs=kept\n";
  std::ofstream(theirs) << their_text;
  // Only root may give a file away. Without that the file stays the tester's own, and refresh must
  // still replace the link, whoever owns its target.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
  }
  std::filesystem::create_symlink(theirs, path);
  ASSERT_TRUE(refresh(exe));
  // symlink_status doesn't follow links, so a link left in place would fail here even though its
  // target is a regular file.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
  EXPECT_EQ(slurp(path), entry_text(exe)) << "nothing of theirs is kept";
  EXPECT_EQ(slurp(theirs), their_text);
  EXPECT_EQ(command_gio_reads(path), exec_program(exe.string()) + " --hidden");
  EXPECT_FALSE(std::filesystem::exists(touched));

  // A link that leads nowhere starts nothing at login: launch at login is off, and stays so.
  std::filesystem::remove(path);
  // is_enabled follows the link and finds no target, so refresh returns before it reads or writes.
  std::filesystem::create_symlink(home_ / "gone.desktop", path);
  ASSERT_TRUE(refresh(exe));
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_FALSE(is_enabled());
}

TEST_F(Autostart, a_start_sets_the_member_s_entry_s_keys_however_spelled_and_keeps_their_other_lines) {
  const auto path = home_ / ".config/autostart/net.veskand.quorvel.desktop";
  const auto exe = program_in(home_);
  std::filesystem::create_directories(path.parent_path());
  // The spaces around "=" are valid in a key file, so a plain search for "Exec=" would miss these
  // keys. The second group has an Exec of its own that must not change.
  std::ofstream(path) << "# my own note\n[Desktop Entry]\nType=Application\nName=Quorvel\nName[de]=Quorvel auf Deutsch\n"
                         "Exec = old --hidden\nTryExec =old\nX-GNOME-Autostart-Delay=30\n"
                         "\n[Desktop Action Quiet]\nName=Quiet\nExec=old --quiet\n";
  ASSERT_TRUE(refresh(exe));
  const std::string text = slurp(path);
  // The note and the translated name survive through the flags refresh loads with, and the
  // action's Exec because only the main group's keys are set.
  for (std::string kept : {"# my own note\n", "Name[de]=Quorvel auf Deutsch\n", "X-GNOME-Autostart-Delay=30\n",
                           "[Desktop Action Quiet]\nName=Quiet\nExec=old --quiet\n", "Type=Application\n"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept << " is lost:\n" << text;
  EXPECT_NE(text.find("\nExec=" + exec_program(exe.string()) + " --hidden\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nTryExec=" + exe.string() + "\n"), std::string::npos) << text;
  // Searching for "old" alone would find the action's command, which rightly stays.
  EXPECT_EQ(text.find("old --hidden"), std::string::npos) << text;
  EXPECT_EQ(text.find("TryExec =old"), std::string::npos) << text;
  EXPECT_EQ(command_gio_reads(path), exec_program(exe.string()) + " --hidden");

  // What is no key file, or names no command, becomes the program's own entry.
  for (std::string broken : {"Exec=old --hidden\n", "[Desktop Entry]\nName=Quorvel\n", "[Desktop Entry\nExec=old\n"}) {
    // The first text has a key before any group and the third an unclosed header, so neither
    // loads; the second loads but has no Exec.
    std::ofstream(path) << broken;
    ASSERT_TRUE(refresh(exe));
    EXPECT_EQ(slurp(path), entry_text(exe)) << broken;
  }
}

TEST(AutostartEntry, quotes_a_program_path_with_special_characters) {
  struct Case {
    std::string path, exec;
  };
  // Raw strings show the entry's exact bytes. One backslash in a path becomes four: the key file
  // reader halves them to two, and the Exec quoting halves those to one. A "$" gets two
  // backslashes, which the reader turns into one that escapes it. A "%" is doubled and also brings
  // in the nice prefix.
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
