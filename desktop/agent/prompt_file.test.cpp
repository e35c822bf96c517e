/*
 * Checks the prompt file against the real file system: its mode, name and bytes, its removal on
 * drop, and what is left after a failure. Two tests change settings of the whole process, a size
 * limit or TMPDIR, and put them back before their assertions, since a failed ASSERT leaves the
 * test at once.
 */
#include "agent/prompt_file.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "runtime/runtime.hpp"
#include "support/async.hpp"
#include "support/temp_home.hpp"

namespace quorvel::agent {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::size_t files_in(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(PromptFile, is_private_holds_the_text_and_goes_when_dropped) {
  testing::TempHome temp;
  // The length is given because a string built from the bare literal would end before the NUL.
  const std::string text("Be brief.\n\xC3\xA9t\xC3\xA9\0after a NUL", 26);
  fs::path path;
  {
    auto file = write_prompt_file_in(temp.path(), text);
    ASSERT_TRUE(file.ok()) << file.error().message;
    path = file->path();
    EXPECT_EQ(path.parent_path(), temp.path());
    EXPECT_TRUE(std::regex_match(path.filename().string(), std::regex("quorvel-prompt-[0-9a-f-]{36}\\.md")));
    struct stat s {};
    ASSERT_EQ(::stat(path.c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 07777, 0600u);
    EXPECT_EQ(contents(path), text);
    // The moved-from object has an empty path, so at the end of the block only the new owner
    // unlinks the file.
    PromptFile moved = std::move(*file);
    EXPECT_TRUE(fs::exists(path)) << "a move keeps the file";
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(files_in(temp.path()), 0u);
}

TEST(PromptFile, a_failed_create_or_write_leaves_nothing) {
  testing::TempHome temp;
  auto missing = write_prompt_file_in(temp.path() / "gone", "x");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "No such file or directory");

  // A file size limit lets the first bytes through and fails the rest of the write.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit{};
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  // Of the 100 bytes, 8 fit; the write after them fails with EFBIG. SIGXFSZ is ignored because its
  // default action would end the test program. Only the soft limit is lowered, so it can be raised
  // again.
  small.rlim_cur = 8;
  ::setrlimit(RLIMIT_FSIZE, &small);
  auto cut = write_prompt_file_in(temp.path(), std::string(100, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error().message, "File too large");
  EXPECT_EQ(files_in(temp.path()), 0u);
}

TEST(PromptFile, is_written_in_tmpdir_off_the_runtime) {
  testing::TempHome temp;
  std::optional<std::string> old;
  // Copied into a string, since the pointer from getenv may not outlast the setenv below.
  if (auto* t = std::getenv("TMPDIR")) old = t;
  ::setenv("TMPDIR", temp.path().c_str(), 1);
  runtime::Runtime runtime(2);
  auto file = testing::run_task(runtime.executor(), write_prompt_file("the prompt"));
  if (old) ::setenv("TMPDIR", old->c_str(), 1); else ::unsetenv("TMPDIR");
  ASSERT_TRUE(file.ok()) << file.error().message;
  EXPECT_EQ(file->path().parent_path(), temp.path());
  EXPECT_EQ(contents(file->path()), "the prompt");
}

}  // namespace
}  // namespace quorvel::agent
