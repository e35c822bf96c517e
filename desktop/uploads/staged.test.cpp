/*
 * Drives StagedUploads through append, take and cancel against a real temporary folder, and checks
 * the bytes and permissions on the disk as well as the answers. Parts go in under a window and an
 * id; take hands out a StagedFile that goes on growing as later appends fill the file, and
 * when_more tells its holder of that. Most parts are a few letters of the alphabet in order, so a
 * lost, doubled or misplaced part shows in the text read back. Refusals are compared by their
 * whole sentence, so rewording one in the uploads code means changing it here too.
 */
#include "uploads/staged.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "support/temp_home.hpp"

namespace quorvel::uploads {
namespace {

namespace fs = std::filesystem;
using quorvel::testing::TempHome;

// A file that can't be opened reads as an empty string, so a missing file shows as a failed
// comparison and not as an exception.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Counts subfolders too, but does not go into them. A missing folder throws, which fails the test.
std::size_t files_in(const fs::path& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
  return n;
}

// The order of the members matters: the folder's path comes from the home, and the uploads are
// built on that path. They are destroyed in reverse, so the uploads end while the folder's home
// still stands. Each test gets a fresh fixture, which is why they can all use the id u-1.
class StagedUploadsTest : public ::testing::Test {
 protected:
  TempHome home;
  fs::path folder = home.data_folder() / "tmp";
  StagedUploads staged{folder};
};

TEST_F(StagedUploadsTest, keeps_the_parts_in_order_in_a_private_file_taken_whole) {
  ASSERT_TRUE(staged.append("main", "u-1", 0, 10, "abcd").ok());
  ASSERT_TRUE(staged.append("main", "u-1", 4, 10, "efgh").ok());
  ASSERT_TRUE(staged.append("main", "u-1", 8, 10, "ij").ok());
  // The mask drops the set-id and sticky bits, so that just the 0700 part is compared.
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  // Asserted, not expected, because the next step dereferences the first entry, which an empty
  // folder would not have.
  ASSERT_EQ(files_in(folder), 1u);
  auto part = fs::directory_iterator(folder)->path();
  EXPECT_EQ(fs::status(part).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  auto file = staged.take("main", "u-1");
  ASSERT_TRUE(file.ok()) << file.error().message;
  EXPECT_EQ(file.value()->size(), 10u);
  EXPECT_EQ(read(file.value()->path()), "abcdefghij");
  EXPECT_EQ(staged.open(), 0u);
  // Sent, the file goes with its last owner.
  file.value().reset();
  EXPECT_EQ(files_in(folder), 0u);
}

TEST_F(StagedUploadsTest, refuses_a_part_that_does_not_follow_its_upload) {
  ASSERT_TRUE(staged.append("main", "u-1", 0, 10, "abcd").ok());
  // This upload has all its 4 bytes, so when the main window names it below, the window is the
  // reason for the refusal.
  ASSERT_TRUE(staged.append("other", "u-3", 0, 4, "wxyz").ok());
  const std::string big(max_part_bytes + 1, 'x');
  struct Case {
    const char* what;
    const char* window;
    const char* id;
    std::uint64_t offset, total;
    std::string_view bytes;
    const char* sentence;
  } cases[] = {
      {"an id the page does not make", "main", "../x", 0, 4, "abcd", "the upload's id is not one the page makes"},
      {"an empty id", "main", "", 0, 4, "abcd", "the upload's id is not one the page makes"},
      {"over 1 GiB", "main", "u-2", 0, max_staged_bytes + 1, "abcd", "the file is over 1 GiB"},
      {"a part over 16 MiB", "main", "u-2", 0, max_staged_bytes, big, "a part is over 16 MiB"},
      {"past the declared size", "main", "u-1", 4, 10, "efghijk", "the part goes past the file's declared size"},
      {"an offset past the size", "main", "u-1", 11, 10, "", "the part goes past the file's declared size"},
      {"a part over what is here", "main", "u-1", 2, 10, "cdef", "the part at 2 is out of order: the upload has 4 bytes"},
      {"an empty part ahead", "main", "u-1", 6, 10, "", "the part at 6 is out of order: the upload has 4 bytes"},
      {"a part sent twice out of place", "main", "u-1", 0, 10, "ab", "the part at 0 is out of order: the upload has 4 bytes"},
      {"another size", "main", "u-1", 4, 12, "efgh", "the part declares another size than its upload"},
      {"an unknown upload", "main", "u-9", 4, 10, "efgh", "no upload u-9 is open in this window"},
      {"another window's upload", "main", "u-3", 4, 4, "", "no upload u-3 is open in this window"},
  };
  // The cases share u-1 with 4 of its 10 bytes here. "cdef" at 2 would end at 6, across the end of
  // what is kept; "ab" at 0 starts where a kept part does but ends at 2, not 4, so it is no repeat
  // of it; an offset of 11 is past 10 even with no bytes.
  for (const auto& c : cases) {
    auto appended = staged.append(c.window, c.id, c.offset, c.total, c.bytes);
    ASSERT_FALSE(appended.ok()) << c.what;
    EXPECT_EQ(appended.error().message, c.sentence) << c.what;
  }
  // The refusals left the upload as it was: it goes on where it stood.
  ASSERT_TRUE(staged.append("main", "u-1", 4, 10, "efghij").ok());
  auto taken_elsewhere = staged.take("other", "u-1");
  ASSERT_FALSE(taken_elsewhere.ok());
  EXPECT_EQ(taken_elsewhere.error().message, "no upload u-1 is open in this window");
  // The result of take lives until the end of the full expression, so the file still has an owner
  // while it is read.
  EXPECT_EQ(read(staged.take("main", "u-1").value()->path()), "abcdefghij");
}

TEST_F(StagedUploadsTest, takes_a_part_sent_again_once) {
  ASSERT_TRUE(staged.append("main", "u-1", 0, 6, "abc").ok());
  // Same offset and same length as the part before: answered as a success, while the start stays
  // at 3, where "def" then fits.
  ASSERT_TRUE(staged.append("main", "u-1", 0, 6, "abc").ok());
  ASSERT_TRUE(staged.append("main", "u-1", 3, 6, "def").ok());
  EXPECT_EQ(read(staged.take("main", "u-1").value()->path()), "abcdef");
}

TEST_F(StagedUploadsTest, keeps_parts_that_come_out_of_order_and_counts_only_the_whole_start) {
  ASSERT_TRUE(staged.append("main", "u-1", 0, 12, "abc").ok());
  auto file = staged.take("main", "u-1").value();
  int woken = 0;
  // Three bytes are there and more than three are asked for, so the call waits.
  file->when_more(3, [&] { ++woken; });
  ASSERT_TRUE(staged.append("main", "u-1", 9, 12, "jkl").ok());
  ASSERT_TRUE(staged.append("main", "u-1", 6, 12, "ghi").ok());
  // Nine bytes are kept, 0 to 3 and 6 to 12, but the gap at 3 holds the count back.
  EXPECT_EQ(file->there(), 3u);
  EXPECT_EQ(woken, 0);
  // A part ahead sent again is taken once; one over a part already here is refused.
  ASSERT_TRUE(staged.append("main", "u-1", 6, 12, "ghi").ok());
  ASSERT_TRUE(staged.append("main", "u-1", 0, 12, "abc").ok());
  // Against the kept parts 0-3, 6-9 and 9-12: 5-7 runs into the second, 7-8 lies inside it, 8-10
  // spans the second and third, and 2-4 starts inside the first.
  for (auto [offset, bytes] : {std::pair<std::uint64_t, std::string_view>{5, "fg"}, {7, "h"}, {8, "ij"}, {2, "cd"}}) {
    auto refused = staged.append("main", "u-1", offset, 12, bytes);
    ASSERT_FALSE(refused.ok()) << offset;
    EXPECT_EQ(refused.error().message, "the part at " + std::to_string(offset) + " is out of order: the upload has 3 bytes");
  }
  ASSERT_TRUE(staged.append("main", "u-1", 3, 12, "def").ok());
  // Filling the gap moves the start from 3 to 12 in one step, and the waiter is called once for
  // it.
  EXPECT_EQ(woken, 1);
  EXPECT_TRUE(file->whole());
  EXPECT_EQ(staged.open(), 0u);
  EXPECT_EQ(read(file->path()), "abcdefghijkl");
}

TEST_F(StagedUploadsTest, refuses_a_part_too_far_ahead_of_the_whole_start) {
  // By its reach past the whole start.
  ASSERT_TRUE(staged.append("main", "u-1", 0, max_staged_bytes, "a").ok());
  // With 1 byte whole, this one-byte part ends exactly max_ahead_bytes past the start, the
  // furthest allowed; one offset more is refused.
  ASSERT_TRUE(staged.append("main", "u-1", max_ahead_bytes, max_staged_bytes, "z").ok());
  auto far = staged.append("main", "u-1", max_ahead_bytes + 1, max_staged_bytes, "z");
  ASSERT_FALSE(far.ok());
  EXPECT_EQ(far.error().message, "the part at " + std::to_string(max_ahead_bytes + 1) + " is too far ahead: the upload has 1 bytes");

  // By how many wait: once the gap before them is filled, the start takes them all and more may come.
  ASSERT_TRUE(staged.append("main", "u-2", 0, 100, "a").ok());
  // Offsets 2 to 9 make eight waiting parts, with byte 1 missing. The part waiting in u-1 does not
  // count towards them.
  for (std::uint64_t at = 2; at < 2 + max_parts_ahead; ++at) ASSERT_TRUE(staged.append("main", "u-2", at, 100, "x").ok()) << at;
  const std::uint64_t next = 2 + max_parts_ahead;
  auto many = staged.append("main", "u-2", next, 100, "x");
  ASSERT_FALSE(many.ok());
  EXPECT_EQ(many.error().message, "the part at " + std::to_string(next) + " is too far ahead: the upload has 1 bytes");
  // Byte 1 takes the start from 1 to 10 and leaves none waiting, so the part at 11 may wait for
  // the one at 10.
  ASSERT_TRUE(staged.append("main", "u-2", 1, 100, "b").ok());
  ASSERT_TRUE(staged.append("main", "u-2", next + 1, 100, "y").ok());
  ASSERT_TRUE(staged.append("main", "u-2", next, 100, "x").ok());
  auto file = staged.take("main", "u-2").value();
  EXPECT_EQ(file->there(), next + 2);
  EXPECT_EQ(read(file->path()), "ab" + std::string(max_parts_ahead + 1, 'x') + "y");
}

TEST_F(StagedUploadsTest, takes_a_file_still_arriving_and_tells_its_taker_of_each_part) {
  ASSERT_TRUE(staged.append("main", "u-1", 0, 10, "abcd").ok());
  // ASSERT macros return void and can't stand in a lambda that returns a value, so a failed take
  // gives null, caught just below.
  auto file = [&] {
    auto taken = staged.take("main", "u-1");
    EXPECT_TRUE(taken.ok()) << taken.error().message;
    return taken.ok() ? std::move(taken).value() : nullptr;
  }();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->there(), 4u);
  EXPECT_FALSE(file->whole());
  EXPECT_EQ(staged_file(file->path()), file);
  // Taken once only.
  auto again = staged.take("main", "u-1");
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().message, "no upload u-1 is open in this window");

  int woken = 0;
  file->when_more(4, [&] { ++woken; });
  EXPECT_EQ(woken, 0);
  ASSERT_TRUE(staged.append("main", "u-1", 4, 10, "efgh").ok());
  EXPECT_EQ(woken, 1);
  EXPECT_EQ(file->there(), 8u);
  // Asked after the bytes came, it wakes at once.
  file->when_more(4, [&] { ++woken; });
  EXPECT_EQ(woken, 2);
  ASSERT_TRUE(staged.append("main", "u-1", 8, 10, "ij").ok());
  EXPECT_TRUE(file->whole());
  EXPECT_EQ(staged.open(), 0u);
  EXPECT_EQ(read(file->path()), "abcdefghij");
  // A copy, since the file that owns the path is gone after the reset.
  const auto path = file->path();
  file.reset();
  EXPECT_EQ(staged_file(path), nullptr);
  EXPECT_EQ(files_in(folder), 0u);

  // A file of no bytes is whole from its first, empty part, as 0 of 0 have come.
  ASSERT_TRUE(staged.append("main", "u-empty", 0, 0, "").ok());
  auto empty = staged.take("main", "u-empty");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty.value()->whole());
  EXPECT_EQ(staged.open(), 0u);
}

// A file arriving from another sender at a path is not a staged one, whatever its path.
TEST_F(StagedUploadsTest, finds_no_staged_file_where_another_kind_of_file_arrives) {
  struct Other final : cloud::Arriving {
    std::uint64_t there() const override { return 1; }
    bool whole() const override { return true; }
    bool broken() const override { return false; }
    void when_more(std::uint64_t, std::function<void()> wake) override { wake(); }
  };
  const fs::path path = folder / "upload-other";
  auto other = std::make_shared<Other>();
  cloud::enter_arriving(path, other);
  // The general lookup finds the entry, while staged_file answers none because the object is not a
  // StagedFile.
  EXPECT_EQ(cloud::arriving_at(path), other);
  EXPECT_EQ(staged_file(path), nullptr);
  other.reset();
  cloud::leave_arriving(path);
}

TEST_F(StagedUploadsTest, a_taken_file_cancelled_is_broken_and_removed_at_once) {
  ASSERT_TRUE(staged.append("main", "u-1", 0, 10, "abcd").ok());
  auto file = staged.take("main", "u-1").value();
  int woken = 0;
  file->when_more(4, [&] { ++woken; });
  EXPECT_TRUE(staged.cancel("main", "u-1"));
  // The end of an upload wakes the waiter too, though no byte came; otherwise it would wait for
  // ever.
  EXPECT_EQ(woken, 1);
  EXPECT_TRUE(file->broken());
  // Cancelling does not wait for the last owner: the test still holds the file here.
  EXPECT_FALSE(fs::exists(file->path()));
  auto after = staged.append("main", "u-1", 4, 10, "efgh");
  ASSERT_FALSE(after.ok());
  EXPECT_EQ(after.error().message, "no upload u-1 is open in this window");
}

TEST_F(StagedUploadsTest, cancelling_removes_the_file) {
  ASSERT_TRUE(staged.append("main", "u-1", 0, 10, "abcd").ok());
  ASSERT_EQ(files_in(folder), 1u);
  EXPECT_FALSE(staged.cancel("other", "u-1"));
  EXPECT_TRUE(staged.cancel("main", "u-1"));
  EXPECT_EQ(files_in(folder), 0u);
  EXPECT_FALSE(staged.cancel("main", "u-1"));
  auto after = staged.append("main", "u-1", 4, 10, "efgh");
  ASSERT_FALSE(after.ok());
  EXPECT_EQ(after.error().message, "no upload u-1 is open in this window");
}

// Works without the fixture, because the leftovers must be in the folder before StagedUploads is
// constructed.
TEST(StagedUploads, removes_what_a_killed_run_left_and_what_is_open_at_the_end) {
  TempHome home;
  const fs::path folder = home.data_folder() / "tmp";
  fs::create_directories(folder);
  // The unnamed stream closes at the end of the statement, so the file is complete before the
  // uploads start.
  std::ofstream(folder / "upload-1-1") << "left";
  std::ofstream(folder / "kept.txt") << "not ours";
  {
    StagedUploads staged(folder);
    EXPECT_FALSE(fs::exists(folder / "upload-1-1"));
    ASSERT_TRUE(staged.append("main", "u-1", 0, 10, "abcd").ok());
    EXPECT_EQ(files_in(folder), 2u);
  }
  // The upload was never taken, so the end of the scope removed its file; the file with a foreign
  // name outlived both the start and the end.
  EXPECT_EQ(files_in(folder), 1u);
  EXPECT_TRUE(fs::exists(folder / "kept.txt"));
}

}  // namespace
}  // namespace quorvel::uploads
