/*
 * Tests the marker's text form by itself, then loading and set_marker on real files in a temporary
 * home. The loading tests follow one pattern: put a file in place or leave it out, load, then
 * compare the file, the object and the shared moving flag, which have to agree.
 */
#include "data_move.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "support/temp_home.hpp"

namespace quorvel {
namespace {

using cloud::Marker;
using cloud::Stage;

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::filesystem::path& p, std::string_view text) {
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before a test reads it.
  std::ofstream(p, std::ios::binary) << text;
}

TEST(Marker, reads_only_one_object_with_a_known_stage) {
  struct Case {
    std::string_view text;
    std::optional<Marker> marker;
  };
  // White space, key order and unknown keys don't matter, but the stage's case does, and a second
  // object after the first voids the text. A copy of the wrong type spoils a marker whose stage is
  // good.
  const Case cases[] = {
      {R"({"stage":"needed","copy":null})", Marker{Stage::needed, std::nullopt}},
      {R"({"stage":"moved"})", Marker{Stage::moved, std::nullopt}},
      {" \n{\"copy\": \"/c/q.db\", \"stage\": \"moving\", \"why\": 1}\n ", Marker{Stage::moving, "/c/q.db"}},
      {R"({"stage":"done","copy":null})", std::nullopt},
      {R"({"stage":"Moved"})", std::nullopt},
      {R"({"copy":null})", std::nullopt},
      {R"({"stage":null})", std::nullopt},
      {R"({"stage":"moving","copy":5})", std::nullopt},
      {R"({"stage":"needed"}{"stage":"needed"})", std::nullopt},
      {R"(["needed",null])", std::nullopt},
      {R"({"stage":"needed",)", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(cloud::read_marker(c.text), c.marker) << c.text;
}

TEST(Marker, is_written_compactly_without_a_line_end) {
  EXPECT_EQ(cloud::write_marker({Stage::needed, std::nullopt}), R"({"stage":"needed","copy":null})");
  EXPECT_EQ(cloud::write_marker({Stage::moving, "/a \"b\""}), R"({"stage":"moving","copy":"/a \"b\""})");
}

// The members build on each other in order: folder needs home, and marker needs folder. The moving
// flag starts false, so finding it true shows that loading set it.
class LoadDataMove : public ::testing::Test {
 protected:
  // Uses EXPECT because gtest's ASSERT macros can't be used in a function that returns a value;
  // after a failure the caller gets null. The database can be null here since loading only hands
  // it on.
  std::shared_ptr<DataMove> load() {
    auto move = cloud::load_data_move(folder, nullptr, signed_in, moving, Announcer());
    EXPECT_TRUE(move.ok()) << (move.ok() ? "" : move.error().message);
    return move.ok() ? move.value() : nullptr;
  }

  testing::TempHome home;
  std::filesystem::path folder = home.path();
  std::filesystem::path marker = folder / "cloud.json";
  std::shared_ptr<std::atomic<bool>> signed_in = std::make_shared<std::atomic<bool>>(true);
  std::shared_ptr<std::atomic<bool>> moving = std::make_shared<std::atomic<bool>>(false);
};

TEST_F(LoadDataMove, writes_needed_when_there_is_no_marker) {
  auto move = load();
  EXPECT_EQ(read_file(marker), R"({"stage":"needed","copy":null})");
  EXPECT_TRUE(move->marker_missing());
  EXPECT_TRUE(moving->load());
  EXPECT_EQ(move->state(), DataMove::State::initial);
  // The temporary file used for the write must be gone once it has been renamed.
  EXPECT_FALSE(std::filesystem::exists(folder / "cloud.json.tmp"));
}

TEST_F(LoadDataMove, keeps_a_finished_move_as_it_was) {
  write_file(marker, R"({"stage":"moved","copy":"/backup/quorvel.db"})");
  auto move = load();
  EXPECT_EQ(read_file(marker), R"({"stage":"moved","copy":"/backup/quorvel.db"})");
  EXPECT_FALSE(move->marker_missing());
  EXPECT_FALSE(moving->load());
  EXPECT_EQ(move->state(), DataMove::State::finished);
}

TEST_F(LoadDataMove, rewrites_a_marker_with_only_stage_and_copy) {
  // Loading writes the marker out anew, so the extra key, the spaces and the line end disappear
  // while the stage and copy stay.
  write_file(marker, "{ \"extra\": true, \"stage\": \"moving\", \"copy\": \"/c.db\" }\n");
  auto move = load();
  EXPECT_EQ(read_file(marker), R"({"stage":"moving","copy":"/c.db"})");
  EXPECT_FALSE(move->marker_missing());
  EXPECT_EQ(move->marker(), (Marker{Stage::moving, "/c.db"}));
  EXPECT_TRUE(moving->load());
}

TEST_F(LoadDataMove, counts_an_unknown_stage_as_no_marker) {
  // The copy is well formed but is lost with the unknown stage: the file ends up as "needed" with
  // a null copy.
  write_file(marker, R"({"stage":"halfway","copy":"/c.db"})");
  auto move = load();
  EXPECT_TRUE(move->marker_missing());
  EXPECT_EQ(read_file(marker), R"({"stage":"needed","copy":null})");
}

TEST_F(LoadDataMove, ignores_the_half_written_copy_a_crash_left) {
  write_file(marker, R"({"stage":"moved","copy":null})");
  // Only cloud.json is read, so the torn text has no say in the stage. Loading's own write then
  // uses up the leftover file.
  write_file(folder / "cloud.json.tmp", R"({"stage":"mov)");
  auto move = load();
  EXPECT_FALSE(move->marker_missing());
  EXPECT_FALSE(moving->load());
  EXPECT_EQ(read_file(marker), R"({"stage":"moved","copy":null})");
  EXPECT_FALSE(std::filesystem::exists(folder / "cloud.json.tmp"));
}

TEST_F(LoadDataMove, keeps_the_mode_of_the_file_it_replaces) {
  write_file(marker, R"({"stage":"needed","copy":null})");
  ::chmod(marker.c_str(), 0600);
  load();
  struct stat st {};
  ASSERT_EQ(::stat(marker.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(LoadDataMove, fails_when_the_marker_cannot_be_written) {
  // A folder with something in it stands where the file should go, so the rename can't replace it.
  // load_data_move is called directly because load() would count the expected error as a test
  // failure.
  std::filesystem::create_directories(marker / "in-the-way");
  auto move = cloud::load_data_move(folder, nullptr, signed_in, moving, Announcer());
  ASSERT_FALSE(move.ok());
  EXPECT_TRUE(move.error().message.starts_with(marker.string() + " can't be written: ")) << move.error().message;
}

TEST_F(LoadDataMove, finishes_when_the_move_writes_moved) {
  auto move = load();
  // Writing "moving" saves the stage but leaves the flag set and the state initial; only "moved"
  // changes those two.
  ASSERT_TRUE(move->set_marker({Stage::moving, "/c.db"}).ok());
  EXPECT_TRUE(moving->load());
  EXPECT_EQ(move->state(), DataMove::State::initial);
  ASSERT_TRUE(move->set_marker({Stage::moved, "/c.db"}).ok());
  EXPECT_EQ(read_file(marker), R"({"stage":"moved","copy":"/c.db"})");
  EXPECT_FALSE(moving->load());
  EXPECT_EQ(move->state(), DataMove::State::finished);
}

TEST_F(LoadDataMove, keeps_the_old_stage_when_the_move_cannot_write) {
  auto move = load();
  // The marker written by load() has to go first, or no folder could be made under that name.
  std::filesystem::remove(marker);
  std::filesystem::create_directories(marker / "in-the-way");
  EXPECT_FALSE(move->set_marker({Stage::moved, "/c.db"}).ok());
  // Still the marker from loading, because set_marker returns before it touches the object or the
  // flag.
  EXPECT_EQ(move->marker(), (Marker{Stage::needed, std::nullopt}));
  EXPECT_TRUE(moving->load());
}

}  // namespace
}  // namespace quorvel
