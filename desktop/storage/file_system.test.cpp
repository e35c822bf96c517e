/*
 * Builds real files, links and a pipe in a temporary home, then checks read_file_beneath and
 * replace_file by what is on disk afterwards. The read cases share one folder tree and compare
 * exact error codes. The replace cases run in sequence on a single file, each starting from the
 * content and mode the one before left, so their order matters.
 */
#include "storage/file_system.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace quorvel::file_system {
namespace {

namespace fs = std::filesystem;

TEST(ReadFileBeneath, reads_a_regular_file_below_the_folder_and_follows_no_link_on_the_way) {
  testing::TempHome temp;
  const auto folder = temp.path() / "skill";
  fs::create_directories(folder / "a" / "b");
  fs::create_directories(temp.path() / "outside");
  std::ofstream(folder / "a" / "b" / "c.md") << "inside";
  std::ofstream(temp.path() / "outside" / "secret") << "secret";
  fs::create_symlink(temp.path() / "outside" / "secret", folder / "file-link");
  fs::create_directory_symlink(temp.path() / "outside", folder / "folder-link");
  // This link's target lies inside the folder, so its refusal below shows that a link is refused
  // for being one, wherever it leads.
  fs::create_directory_symlink(folder / "a", folder / "inner-link");
  // The pipe has no writer: a plain blocking open for reading would hang the test here instead of
  // failing it.
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);

  EXPECT_EQ(read_file_beneath(folder, "a/b/c.md").value(), "inside");
  // The folder itself may be reached through a link: only what lies below it is walked.
  fs::create_directory_symlink(folder, temp.path() / "to-skill");
  EXPECT_EQ(read_file_beneath(temp.path() / "to-skill", "a/b/c.md").value(), "inside");

  struct Row {
    const char* path;
    std::errc error;
  };
  // The names "..", "." and the empty one are refused as ways out. "a/../file-link" answers EXDEV
  // rather than ELOOP, so the walk stops at ".." before it meets the link.
  for (const Row& row : {Row{"file-link", std::errc::too_many_symbolic_link_levels},
                         Row{"folder-link/secret", std::errc::too_many_symbolic_link_levels},
                         Row{"inner-link/b/c.md", std::errc::too_many_symbolic_link_levels},
                         Row{"pipe", std::errc::invalid_argument}, Row{"a/b", std::errc::invalid_argument},
                         Row{"a/../file-link", std::errc::cross_device_link}, Row{"./a/b/c.md", std::errc::cross_device_link},
                         Row{"a//b/c.md", std::errc::cross_device_link}, Row{"", std::errc::cross_device_link},
                         Row{"a/gone.md", std::errc::no_such_file_or_directory}}) {
    auto read = read_file_beneath(folder, row.path);
    ASSERT_FALSE(read.ok()) << row.path;
    // Two error codes are equal only when their categories match too, so the read must answer in
    // the generic category, not just with the right number.
    EXPECT_EQ(read.error(), std::make_error_code(row.error)) << row.path << ": " << read.error().message();
  }
}

// Permission bits of the entry itself, since lstat doesn't follow a link; 0 when nothing is there.
unsigned mode_of(const fs::path& path) {
  struct stat found {};
  return ::lstat(path.c_str(), &found) == 0 ? (found.st_mode & 07777) : 0;
}

TEST(ReplaceFile, replaces_a_link_and_never_writes_through_one) {
  testing::TempHome temp;
  const auto victim = temp.path() / "victim";
  const auto file = temp.path() / "entry.desktop";
  std::ofstream(victim) << "theirs";
  // Set explicitly because the umask trims a new file's mode. It differs from 0644, so a mode
  // taken from the link's target would show.
  fs::permissions(victim, fs::perms(0666));
  // The path a link to a file of another mode: the link is replaced by a file of the given mode.
  for (auto existing : {Existing::kept, Existing::replaced}) {
    // On the second pass the regular file of the first is in the way, and create_symlink throws on
    // a name that exists.
    fs::remove(file);
    fs::create_symlink(victim, file);
    ASSERT_TRUE(replace_file(file, "ours", 0644, ".partial", existing));
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(mode_of(file), 0644u);
    EXPECT_EQ(testing::slurp(file), "ours");
    EXPECT_EQ(testing::slurp(victim), "theirs");
    EXPECT_EQ(mode_of(victim), 0666u);
  }
  // A link where the temporary copy goes, and a leftover copy: taken away, not written through.
  fs::create_symlink(victim, temp.path() / "entry.desktop.partial");
  ASSERT_TRUE(replace_file(file, "again", 0644, ".partial"));
  EXPECT_EQ(testing::slurp(victim), "theirs");
  EXPECT_EQ(testing::slurp(file), "again");
  // exists follows links and the victim is still there, so a planted link left behind would be
  // noticed.
  EXPECT_FALSE(fs::exists(temp.path() / "entry.desktop.partial"));
  std::ofstream(temp.path() / "entry.desktop.partial") << "a killed write's";
  ASSERT_TRUE(replace_file(file, "once more", 0644, ".partial"));
  EXPECT_EQ(testing::slurp(file), "once more");
  // A regular file keeps its mode unless told otherwise.
  fs::permissions(file, fs::perms(0600));
  ASSERT_TRUE(replace_file(file, "kept", 0644, ".partial"));
  EXPECT_EQ(mode_of(file), 0600u);
  fs::permissions(file, fs::perms(0666));
  ASSERT_TRUE(replace_file(file, "set", 0644, ".partial", Existing::replaced));
  EXPECT_EQ(mode_of(file), 0644u);
}

}  // namespace
}  // namespace quorvel::file_system
