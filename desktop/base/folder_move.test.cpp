/*
 * Tests the move of the old data folder against real files in a temporary home, then the making of
 * the data folder when links lie on its way. The FolderMove fixture builds an old folder with
 * varied entries; a test may then shape the state a killed or earlier start would leave, runs the
 * move, and compares trees taken before and after. The rename step passed to the move picks the
 * path it takes: the real one renames, a faked EXDEV forces the copy, and a faked EACCES forces a
 * failure. Trees of the old folder must be taken before the move, since they are read from disk.
 */
#include "base/folder_move.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <future>
#include <map>
#include <sstream>

#include "base/paths.hpp"
#include "support/temp_home.hpp"

namespace quorvel::paths {
namespace {

namespace fs = std::filesystem;

// Makes missing parent folders and replaces the text of a file that exists.
void write_file(const fs::path& path, std::string_view text, fs::perms mode = fs::perms(0644)) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
  // The temporary stream above is closed by now, so the bytes are on file; setting the mode
  // afterwards makes it exact whatever the umask, and lets a read-only mode work too.
  fs::permissions(path, mode);
}

// A file that can't be opened reads as empty text, the same as an empty file.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Uses lstat, so a link gives its own mode and not its target's. The mask keeps the permission,
// set-id and sticky bits and drops the file type; 0 means the path could not be read.
unsigned mode_of(const fs::path& path) {
  struct stat found {};
  return ::lstat(path.c_str(), &found) == 0 ? (found.st_mode & 07777) : 0;
}

// Every entry below the folder: a file's mode and bytes, a folder's mode, a link's target.
std::map<std::string, std::string> tree_of(const fs::path& folder) {
  std::map<std::string, std::string> tree;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    auto name = fs::relative(it->path(), folder).string();
    // The mode is written in decimal: 0644 appears as 420.
    auto mode = std::to_string(mode_of(it->path()));
    // The link check comes first because is_directory and is_regular_file follow links, and would
    // record a link as whatever it points to.
    if (it->is_symlink()) tree[name] = "link " + fs::read_symlink(it->path()).string();
    else if (it->is_directory()) tree[name] = "folder " + mode;
    else if (it->is_regular_file()) tree[name] = "file " + mode + " " + slurp(it->path());
    else tree[name] = "other";
  }
  return tree;
}

// Returns void because ASSERT_EQ needs that; the fixture's constructor could not use the assertion
// itself.
void make_socket(const fs::path& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address was zeroed and one byte is held back, so the path stays terminated.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  ::close(fd);
}

// Stands in for a rename between two file systems, so that the copy path runs on a machine with
// one. It fails as the system call does, with -1 and the reason in errno.
int across_file_systems(const char*, const char*) {
  errno = EXDEV;
  return -1;
}

// Fails for a reason that copying must not be tried for; the text of EACCES has to reach the
// caller's message.
int refused(const char*, const char*) {
  errno = EACCES;
  return -1;
}

// A home with an old data folder as an earlier version left it.
class FolderMove : public ::testing::Test {
 protected:
  // The entries differ in what a copy could lose: a private mode, an executable one, a nested
  // file, an empty folder, a relative link and a socket.
  FolderMove() {
    home = temp.path();
    old = old_data_folder_in(home);
    now = data_folder_in(home);
    fs::create_directories(old);
    fs::permissions(old, fs::perms::owner_all);
    // The length is given because the text holds a zero byte, at which a plain literal would end:
    // 15 characters, the zero and 11 more make 27.
    write_file(old / "quorvel.db", std::string("SQLite format 3\0 a database", 27));
    write_file(old / "session.json", R"({"token":"tok","org":"o1"})", fs::perms(0600));
    write_file(old / "knowledge" / "files" / "notes.md", "# Notes\n");
    write_file(old / "knowledge" / "links" / "l1.md", "a saved link\n");
    write_file(old / "skills" / "tool.sh", "#!/bin/sh\n", fs::perms(0755));
    fs::create_directories(old / "run" / "empty");
    fs::create_symlink("knowledge/files/notes.md", old / "latest");
    make_socket(old / "mcp.sock");
  }

  // What the move must carry: all but the socket, which the application makes afresh.
  std::map<std::string, std::string> expected() {
    auto tree = tree_of(old);
    tree.erase("mcp.sock");
    return tree;
  }

  testing::TempHome temp;
  fs::path home, old, now;
};

// A rename carries the socket along, so the result is compared with the full tree and not with
// expected().
TEST_F(FolderMove, renames_the_only_old_folder_whole_and_removes_its_empty_parents) {
  auto before = tree_of(old);
  auto moved = move_old_data_folder(home);
  ASSERT_TRUE(moved.ok()) << moved.error().message;
  EXPECT_EQ(*moved, Moved::renamed);
  EXPECT_EQ(tree_of(now), before);
  // tree_of lists what is below a folder, so the folder's own mode needs its own check.
  EXPECT_EQ(mode_of(now), 0700u);
  EXPECT_FALSE(fs::exists(home / "Library"));
  EXPECT_TRUE(fs::is_directory(home / ".local" / "share"));
}

// The given step fails on every call, yet the copy must still reach its final place from the
// staging folder.
TEST_F(FolderMove, copies_checks_and_removes_across_file_systems) {
  auto before = expected();
  auto moved = move_old_data_folder(home, &across_file_systems);
  ASSERT_TRUE(moved.ok()) << moved.error().message;
  EXPECT_EQ(*moved, Moved::copied);
  EXPECT_EQ(tree_of(now), before);
  EXPECT_EQ(mode_of(now), 0700u);
  EXPECT_EQ(mode_of(now / "session.json"), 0600u);
  EXPECT_EQ(mode_of(now / "skills" / "tool.sh"), 0755u);
  EXPECT_FALSE(fs::exists(home / "Library"));
  EXPECT_FALSE(fs::exists(fs::path(now.string() + std::string(staging_suffix))));
}

// One neighbour sits in Library and one in Application Support, so neither parent is empty once
// the old folder has gone, and both must stay.
TEST_F(FolderMove, keeps_a_library_folder_that_holds_something_else) {
  write_file(home / "Library" / "Other" / "keep.txt", "not ours");
  write_file(home / "Library" / "Application Support" / "other.app" / "x", "not ours either");
  // The fallback differs from the expected value, so a failed move fails this check too.
  ASSERT_EQ(move_old_data_folder(home).value_or(Moved::nothing), Moved::renamed);
  EXPECT_EQ(slurp(home / "Library" / "Other" / "keep.txt"), "not ours");
  EXPECT_EQ(slurp(home / "Library" / "Application Support" / "other.app" / "x"), "not ours either");
  EXPECT_FALSE(fs::exists(old));
}

TEST_F(FolderMove, uses_the_new_folder_and_leaves_the_old_one_when_both_exist) {
  write_file(now / "session.json", R"({"token":"newer","org":"o2"})", fs::perms(0600));
  auto old_before = tree_of(old), new_before = tree_of(now);
  // The first pass must change nothing, so the second one meets the same two folders.
  for (auto rename : {&rename_no_replace, &across_file_systems}) {
    auto moved = move_old_data_folder(home, rename);
    ASSERT_TRUE(moved.ok()) << moved.error().message;
    EXPECT_EQ(*moved, Moved::both_present);
  }
  EXPECT_EQ(tree_of(old), old_before);
  EXPECT_EQ(tree_of(now), new_before);
}

TEST_F(FolderMove, does_nothing_without_an_old_folder_and_drops_a_leftover_marker) {
  fs::remove_all(home / "Library");
  write_file(now / std::string(checked_marker), "");
  write_file(now / "session.json", "{}");
  EXPECT_EQ(move_old_data_folder(home).value_or(Moved::copied), Moved::nothing);
  EXPECT_FALSE(fs::exists(now / std::string(checked_marker)));
  EXPECT_EQ(slurp(now / "session.json"), "{}");
}

TEST_F(FolderMove, an_old_link_or_file_in_place_of_the_folder_is_left_alone) {
  fs::remove_all(old);
  fs::create_directories(home / "elsewhere");
  // The link leads to a real folder, so a check that followed links would take it for the old data
  // folder.
  fs::create_directory_symlink(home / "elsewhere", old);
  EXPECT_EQ(move_old_data_folder(home).value_or(Moved::copied), Moved::nothing);
  EXPECT_TRUE(fs::is_symlink(old));
  EXPECT_FALSE(fs::exists(now));
}

// What remains in the old folder matches the copy and the marker is there, so the removal may go
// on although the old folder now holds less than the new one.
TEST_F(FolderMove, finishes_a_checked_copy_that_a_killed_start_left) {
  auto before = expected();
  // Killed after the checked copy took the new place, before the old folder was removed.
  fs::remove(old / "mcp.sock");
  fs::create_directories(now.parent_path());
  fs::copy(old, now, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  write_file(now / std::string(checked_marker), "");
  fs::remove_all(old / "knowledge");  // and partway through removing it
  auto moved = move_old_data_folder(home);
  ASSERT_TRUE(moved.ok()) << moved.error().message;
  EXPECT_EQ(*moved, Moved::finished);
  EXPECT_FALSE(fs::exists(home / "Library"));
  EXPECT_FALSE(fs::exists(now / std::string(checked_marker)));
  EXPECT_EQ(slurp(now / "knowledge" / "files" / "notes.md"), "# Notes\n");
  EXPECT_EQ(tree_of(now).size(), before.size());
}

// The marker is present, but the old session.json has no equal in the new folder and the databases
// differ, so the marker alone must not permit removal.
TEST_F(FolderMove, a_marker_left_after_the_old_copy_stayed_removes_no_later_old_folder) {
  // A move whose old copy could not be removed left the marker; the member has used the new folder
  // since, and an earlier version run again made an old folder anew.
  fs::create_directories(now);
  write_file(now / std::string(checked_marker), "");
  write_file(now / "quorvel.db", "used since the move");
  write_file(old / "session.json", R"({"token":"made later","org":"o3"})", fs::perms(0600));
  auto old_before = tree_of(old);
  auto moved = move_old_data_folder(home);
  ASSERT_TRUE(moved.ok()) << moved.error().message;
  EXPECT_EQ(*moved, Moved::both_present);
  EXPECT_EQ(tree_of(old), old_before);
  EXPECT_FALSE(fs::exists(now / std::string(checked_marker)));
  EXPECT_EQ(slurp(now / "quorvel.db"), "used since the move");
}

TEST_F(FolderMove, the_marker_goes_once_an_old_copy_that_stayed_is_reported) {
  fs::create_directories(now);
  write_file(now / std::string(checked_marker), "");
  drop_checked_marker(home);
  EXPECT_FALSE(fs::exists(now / std::string(checked_marker)));
  // Without a marker the old folder is left alone, even though the new one is empty here.
  EXPECT_EQ(move_old_data_folder(home).value_or(Moved::finished), Moved::both_present);
  EXPECT_TRUE(fs::exists(old / "quorvel.db"));
}

TEST_F(FolderMove, redoes_an_unchecked_copy_that_a_killed_start_left) {
  auto before = expected();
  fs::path staging = now.string() + std::string(staging_suffix);
  // The staging folder has no marker, so its contents can't be relied on. Comparing whole trees
  // afterwards shows that the cut-off database was replaced and the stray file did not come along.
  write_file(staging / "quorvel.db", "half a data");
  write_file(staging / "stray", "x");
  auto moved = move_old_data_folder(home, &across_file_systems);
  ASSERT_TRUE(moved.ok()) << moved.error().message;
  EXPECT_EQ(*moved, Moved::copied);
  EXPECT_EQ(tree_of(now), before);
  EXPECT_FALSE(fs::exists(staging));
}

TEST_F(FolderMove, a_rename_that_fails_otherwise_leaves_the_old_folder_and_says_why) {
  auto before = tree_of(old);
  auto moved = move_old_data_folder(home, &refused);
  ASSERT_FALSE(moved.ok());
  EXPECT_EQ(moved.error().message, "could not move the data folder from " + old.string() + " to " + now.string() +
                                       ": " + std::strerror(EACCES));
  EXPECT_EQ(tree_of(old), before);
  EXPECT_FALSE(fs::exists(now));
}

TEST_F(FolderMove, a_second_start_waits_for_a_move_in_progress_and_then_finds_it_done) {
  EXPECT_FALSE(move_in_progress(home));
  // Another start holds the old folder while it moves it.
  int lock = ::open(old.c_str(), O_RDONLY | O_DIRECTORY);
  // flock locks belong to an open file description, so this one conflicts with the mover's own
  // open of the folder even within one process.
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  EXPECT_TRUE(move_in_progress(home));
  auto before = expected();
  // The async policy matters: a deferred call would not start until get(), and the wait below
  // would report deferred instead of timeout.
  auto second = std::async(std::launch::async, [this] { return move_old_data_folder(home); });
  EXPECT_EQ(second.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  // The first start's move, done while the second waits.
  fs::create_directories(now.parent_path());
  // The lock stays with the opened folder, not its path, so the waiter remains blocked through
  // this rename until the descriptor is closed. It must then look at the old path again, which is
  // why it reports nothing.
  ASSERT_EQ(::rename(old.c_str(), now.c_str()), 0);
  fs::remove(now / "mcp.sock");
  ::close(lock);
  auto moved = second.get();
  ASSERT_TRUE(moved.ok()) << moved.error().message;
  EXPECT_EQ(*moved, Moved::nothing);
  EXPECT_EQ(tree_of(now), before);
  EXPECT_FALSE(move_in_progress(home));
}

// A link on the way to the data folder that another user owns is refused, and where it points is
// left as it was; the member's own link is followed. Changing a link's owner needs root.
TEST(DataFolder, refuses_a_link_on_its_way_that_another_user_owns) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  constexpr uid_t other = 65534;
  for (std::string step : {"the data folder", ".local/share", ".local"}) {
    testing::TempHome temp;
    const fs::path home = temp.path(), folder = data_folder_in(home), theirs = home / "theirs";
    // Their folder, laid out as the link expects it.
    fs::create_directories(theirs / "share" / "net.veskand.quorvel");
    // Set to 0755 so that tightening the folder through the link, as happens for the member's own
    // link, would show in the last check.
    for (auto f : {theirs, theirs / "share", theirs / "share" / "net.veskand.quorvel"}) fs::permissions(f, fs::perms(0755));
    fs::path link = home / ".local", target = theirs;
    // The comma puts both assignments under the if. For .local/share the link points at
    // theirs/share, so the full path still ends in their data folder.
    if (step == ".local/share") link = folder.parent_path(), target = theirs / "share";
    if (step == "the data folder") link = folder, target = theirs / "share" / "net.veskand.quorvel";
    fs::create_directories(link.parent_path());
    fs::create_directory_symlink(target, link);
    // lchown changes the link and not its target, which stays with the running user; the link's
    // owner is thus the sole ground for refusal.
    ASSERT_EQ(::lchown(link.c_str(), other, other), 0) << std::strerror(errno);
    auto made = make_data_folder(folder);
    ASSERT_FALSE(made.ok()) << step;
    EXPECT_EQ(made.error().message, link.string() + " is a link that another user owns, so Quorvel keeps no data "
                                                    "through it: remove the link, or make it a folder of your own");
    EXPECT_EQ(mode_of(theirs / "share" / "net.veskand.quorvel"), 0755u) << step;
  }
}

TEST(DataFolder, follows_a_link_of_the_member_s_own) {
  testing::TempHome temp;
  const fs::path home = temp.path(), folder = data_folder_in(home);
  fs::create_directories(home / "disk" / "net.veskand.quorvel");
  fs::create_directories(home / ".local");
  fs::create_directory_symlink(home / "disk", home / ".local" / "share");
  auto made = make_data_folder(folder);
  ASSERT_TRUE(made.ok()) << made.error().message;
  // The folder existed before the call, so its mode is set through the link and not just at
  // creation.
  EXPECT_EQ(mode_of(home / "disk" / "net.veskand.quorvel"), 0700u);
}

// The space in the home's name must come through unchanged in both paths.
TEST(DataFolder, lies_in_linux_s_place_from_home_alone) {
  testing::HomeVariable home("/home/some one");
  EXPECT_EQ(data_folder().value_or("none"), "/home/some one/.local/share/net.veskand.quorvel");
  EXPECT_EQ(old_data_folder_in("/home/some one"), "/home/some one/Library/Application Support/net.veskand.quorvel");
}

}  // namespace
}  // namespace quorvel::paths
