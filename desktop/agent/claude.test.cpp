/*
 * Checks the search for the claude program step by step: the candidate list as pure data, the
 * choice among real files in a temporary folder, and the reading of PATH and HOME. Two tests
 * change state that the whole process shares, the working folder and the environment, and put it
 * back before they check, so a failed check can't carry it into the next test.
 */
#include "agent/claude.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "support/temp_home.hpp"

namespace quorvel::agent {
namespace {

namespace fs = std::filesystem;

TEST(FindClaude, lists_the_candidates_in_order) {
  struct Case {
    const char* name;
    ClaudeSearch search;
    std::vector<fs::path> expected;
  };
  std::vector<Case> cases{
      {"no PATH and no home: only the fixed folders", {std::nullopt, std::nullopt, {"/opt/homebrew/bin", "/usr/local/bin"}},
       {"/opt/homebrew/bin/claude", "/usr/local/bin/claude"}},
      {"PATH pieces, empty ones kept, then the home folder",
       {"/a::/b:", fs::path("/h"), {"/f"}},
       {"/a/claude", "claude", "/b/claude", "claude", "/h/.local/bin/claude", "/h/.claude/local/claude", "/f/claude"}},
      {"an empty PATH is one empty piece", {"", std::nullopt, {}}, {"claude"}},
  };
  for (const auto& c : cases) EXPECT_EQ(claude_candidates(c.search), c.expected) << c.name;
}

TEST(FindClaude, takes_the_first_regular_file_following_links) {
  testing::TempHome temp;
  auto root = temp.path();
  for (auto folder : {"dir", "link", "dangling", "real", "later", "home/.claude/local"}) fs::create_directories(root / folder);
  fs::create_directory(root / "dir" / "claude");  // a folder named claude is no program
  std::ofstream(root / "real" / "claude") << "#!/bin/sh\n";
  std::ofstream(root / "later" / "claude") << "#!/bin/sh\n";
  std::ofstream(root / "home/.claude/local/claude") << "#!/bin/sh\n";
  fs::create_symlink(root / "real" / "claude", root / "link" / "claude");
  fs::create_symlink(root / "nowhere", root / "dangling" / "claude");

  auto path_of = [&](std::initializer_list<const char*> folders) {
    std::string path;
    for (auto f : folders) path += (path.empty() ? "" : ":") + (root / f).string();
    return path;
  };
  // dir/claude is a folder and dangling/claude leads nowhere, so link gives the first hit. The
  // result is the link's own path, not that of its target.
  EXPECT_EQ(find_claude({path_of({"dir", "dangling", "link", "real"}), std::nullopt, {}}), root / "link" / "claude");
  // The home folder comes before the fixed ones: later also holds a program but is not reached.
  EXPECT_EQ(find_claude({path_of({"dir"}), root / "home", {root / "later"}}), root / "home/.claude/local/claude");
  EXPECT_EQ(find_claude({std::nullopt, std::nullopt, {root / "dir", root / "later"}}), root / "later" / "claude");
  // Folders that don't exist are passed over like those without a match, and the search ends with
  // none.
  EXPECT_EQ(find_claude({path_of({"dir", "dangling"}), root / "nobody", {root / "missing"}}), std::nullopt);
}

TEST(FindClaude, an_empty_path_piece_means_the_working_folder) {
  testing::TempHome temp;
  std::ofstream(temp.path() / "claude") << "#!/bin/sh\n";
  auto before = fs::current_path();
  fs::current_path(temp.path());
  // The piece before the colon is empty, which gives the relative path claude; it is found through
  // the working folder and returned still relative.
  auto found = find_claude({":/nowhere", std::nullopt, {}});
  fs::current_path(before);
  EXPECT_EQ(found, fs::path("claude"));
}

TEST(FindClaude, reads_path_and_home_from_the_environment) {
  // Copied into strings, as the pointers getenv gives may not outlast the setenv calls.
  std::optional<std::string> path, home;
  if (auto* p = std::getenv("PATH")) path = p;
  if (auto* h = std::getenv("HOME")) home = h;
  ::setenv("PATH", "/p1:/p2", 1);
  ::setenv("HOME", "/the/home", 1);
  auto set = claude_search();
  ::unsetenv("PATH");
  ::unsetenv("HOME");
  auto unset = claude_search();
  if (path) ::setenv("PATH", path->c_str(), 1);
  if (home) ::setenv("HOME", home->c_str(), 1);

  EXPECT_EQ(set.path, "/p1:/p2");
  EXPECT_EQ(set.home, fs::path("/the/home"));
  EXPECT_EQ(set.fixed, claude_fixed_folders());
  EXPECT_EQ(unset.path, std::nullopt);
  // With HOME gone the value comes from the user record. ASSERT stops the test here on failure, as
  // the next line reads the optional.
  ASSERT_TRUE(unset.home.has_value()) << "the system's record of the user names a home";
  EXPECT_FALSE(unset.home->empty());
}

}  // namespace
}  // namespace quorvel::agent
