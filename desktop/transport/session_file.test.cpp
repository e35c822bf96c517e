/*
 * Runs SessionFile against real files in a temporary home, checking the exact bytes, the
 * permission bits and what is left in the folder. Tests plant files or directories at the session
 * and partial paths to bring about leftovers, unusable text and failing calls, then look at both
 * the returned result and the disk.
 */
#include "transport/session_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace quorvel::cloud {
namespace {

namespace fs = std::filesystem;

using testing::slurp;

// The temporary stream is destroyed at the end of the statement, so the text is flushed and the
// file closed before put returns.
void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

unsigned mode_of(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  // Keeps the permission bits and drops the file type that st_mode also holds.
  return st.st_mode & 0777;
}

class SessionFileTest : public ::testing::Test {
 protected:
  // The order of these members matters: folder is taken from home, and file from folder.
  testing::TempHome home;
  fs::path folder = home.path();
  SessionFile file{folder};
};

TEST_F(SessionFileTest, saves_the_compact_object_owner_only_and_leaves_no_partial_file) {
  ASSERT_TRUE(file.save({"tok", std::nullopt}).ok());
  EXPECT_EQ(slurp(folder / "session.json"), R"({"token":"tok","org":null})");
  ASSERT_TRUE(file.save({"tok2", "org-1"}).ok());
  EXPECT_EQ(slurp(folder / "session.json"), R"({"token":"tok2","org":"org-1"})");
  EXPECT_EQ(mode_of(folder / "session.json"), 0600u);
  EXPECT_FALSE(fs::exists(folder / "session.json.partial"));
  auto loaded = file.load();
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(*loaded, (Saved{"tok2", "org-1"}));
}

TEST_F(SessionFileTest, a_leftover_partial_file_is_reused_at_owner_only) {
  // Longer than the new session, so bytes that were not truncated would show up after it. The mode
  // is set to 0644 because open applies its own mode only to a file it creates.
  put(folder / "session.json.partial", "left over from a crash, and longer than the session");
  ::chmod((folder / "session.json.partial").c_str(), 0644);
  ASSERT_TRUE(file.save({"t", "o"}).ok());
  EXPECT_EQ(slurp(folder / "session.json"), R"({"token":"t","org":"o"})");
  EXPECT_EQ(mode_of(folder / "session.json"), 0600u);
  EXPECT_FALSE(fs::exists(folder / "session.json.partial"));
}

TEST_F(SessionFileTest, loads_what_reads_as_a_session_and_nothing_else) {
  struct Case {
    std::string text;
    std::optional<Saved> want;
  };
  // The first three read: org left out, an unknown member with spaces around the object, and the
  // members swapped. The others lack a string token, have a numeric org, carry text after the
  // object, or are cut short or empty.
  std::vector<Case> cases{
      {R"({"token":"a"})", Saved{"a", std::nullopt}},
      {R"( {"token":"a","org":null,"theme":"dark"} )", Saved{"a", std::nullopt}},
      {R"({"org":"o","token":"a"})", Saved{"a", "o"}},
      {R"({"org":"o"})", std::nullopt},
      {R"({"token":5})", std::nullopt},
      {R"({"token":"a","org":5})", std::nullopt},
      {R"({"token":"a"} x)", std::nullopt},
      {"{", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    put(folder / "session.json", c.text);
    auto loaded = file.load();
    // Unusable text still loads without failure; only the value inside is none.
    ASSERT_TRUE(loaded.ok()) << c.text;
    EXPECT_EQ(*loaded, c.want) << c.text;
  }
}

TEST_F(SessionFileTest, no_file_is_no_session) {
  auto loaded = file.load();
  ASSERT_TRUE(loaded.ok());
  EXPECT_FALSE(loaded->has_value());
  EXPECT_FALSE(fs::exists(folder / "session.json"));
}

TEST_F(SessionFileTest, a_session_file_that_cannot_be_read_is_a_failure_naming_it) {
  // A directory cannot be read as a file even by root, whom a file mode of 0000 would not stop.
  fs::create_directory(folder / "session.json");
  auto loaded = file.load();
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error().message,
            "the session file " + (folder / "session.json").string() + " failed: Is a directory");
}

TEST_F(SessionFileTest, clearing_twice_is_done_both_times) {
  ASSERT_TRUE(file.save({"t", std::nullopt}).ok());
  EXPECT_TRUE(file.clear().ok());
  EXPECT_FALSE(fs::exists(folder / "session.json"));
  EXPECT_TRUE(file.clear().ok());
}

TEST_F(SessionFileTest, saves_at_the_same_time_never_mix_their_bytes) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      // Each thread repeats its own letter at its own length: i = 2 writes 174 times c, from 100 +
      // 2 * 37. A mixed file would break one or the other.
      for (int k = 0; k < 50; ++k) ASSERT_TRUE(file.save({std::string(100 + i * 37, char('a' + i)), "org"}).ok());
    });
  for (auto& t : threads) t.join();
  auto loaded = file.load();
  ASSERT_TRUE(loaded.ok());
  ASSERT_TRUE(loaded->has_value());
  const auto& token = (*loaded)->token;
  // Whichever save came last, the token must be a single letter throughout, and the next check
  // works out the expected length from that letter.
  EXPECT_EQ(token, std::string(token.size(), token.front()));
  EXPECT_EQ(token.size(), std::size_t(100 + (token.front() - 'a') * 37));
}

TEST_F(SessionFileTest, a_save_that_fails_leaves_the_old_session) {
  ASSERT_TRUE(file.save({"old", "o"}).ok());
  // A directory at the partial path makes the open for writing fail, so save returns before it
  // reaches the rename.
  fs::create_directory(folder / "session.json.partial");
  auto saved = file.save({"new", "o"});
  ASSERT_FALSE(saved.ok());
  // Only the start of the message is compared, which leaves the system's error text open.
  EXPECT_TRUE(saved.error().message.starts_with("the session file " + (folder / "session.json").string() + " failed: "));
  EXPECT_EQ(slurp(folder / "session.json"), R"({"token":"old","org":"o"})");
}

}  // namespace
}  // namespace quorvel::cloud
