/*
 * Runs the knowledge folder helpers against real files in a temporary home, from telling readable
 * kinds by extension to replacing a stored body. The tests that touch the disk build their own
 * TempHome and fill it through touch(), so none depends on what another left behind. Expected
 * lists and counts are exact, which pins down sort order, bounds and what is skipped as well as
 * what is found.
 */
#include "knowledge/walk.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "knowledge/store.hpp"
#include "support/temp_home.hpp"

namespace quorvel::knowledge {
namespace {

namespace fs = std::filesystem;

// The parent folders come first because an ofstream creates a file but no folder. The stream is a
// temporary, closed at the end of the statement, so the bytes are on disk when this returns.
void touch(const fs::path& path, std::string_view bytes = "") {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(KnowledgeWalk, tells_readable_kinds_by_extension) {
  // Case is ignored and the last extension decides, so "archive.tar.md" counts. ".md" is a bare
  // name to std::filesystem, with no extension. "a/b.md/." must still count although its last
  // component is ".", and a byte that is not UTF-8 must give false.
  const std::pair<const char*, bool> cases[] = {
      {"notes.MD", true},  {"talk.Html", true},  {"archive.tar.md", true}, {"X.PDF", true},  {"a/b/c.csv", true},
      {"a/b.md/.", true},  {"README", false},    {"report.docx", false},   {"x.", false},    {".md", false},
      {"md", false},       {"..", false},        {"/", false},             {".", false},     {"a.m\xff", false},
  };
  for (const auto& [path, readable] : cases) EXPECT_EQ(is_readable(path), readable) << path;
}

TEST(KnowledgeWalk, walks_files_before_subfolders_in_name_order_without_hidden_entries_or_links) {
  testing::TempHome home;
  const auto root = home.path() / "notes";
  for (const char* name : {"b.md", "a.txt", ".secret.md", "photo.jpg", "c/d.pdf", ".hidden/e.md", "bad\xff.md"})
    touch(root / name);
  touch(home.path() / "outside/f.md");
  fs::create_directory_symlink(home.path() / "outside", root / "linked");
  fs::create_symlink(home.path() / "outside/f.md", root / "g.md");

  auto walk = walk_files(root);
  // The byte 0xFF is not valid UTF-8, so the listed path carries U+FFFD (EF BF BD) in its place
  // and no longer equals the name on disk. "b.md" precedes "bad" because '.' sorts before 'a'.
  EXPECT_EQ(walk.paths, (std::vector<std::string>{"a.txt", "b.md", "bad\xEF\xBF\xBD.md", "c/d.pdf"}));
  EXPECT_EQ(walk.count, 4u);
  // The walked folder itself may be a link.
  fs::create_directory_symlink(root, home.path() / "through");
  EXPECT_EQ(walk_files(home.path() / "through").count, 4u);
  // A missing folder and a path that is a file both give an empty walk, not an error.
  EXPECT_EQ(walk_files(home.path() / "missing").count, 0u);
  EXPECT_EQ(walk_files(root / "a.txt").count, 0u);
}

TEST(KnowledgeWalk, keeps_100_paths_and_looks_at_no_more_than_10000_entries) {
  testing::TempHome home;
  const auto many = home.path() / "many";
  // Starting at 1000 keeps the numbers four digits wide, so name order is number order: n1000 to
  // n1149. The count goes on to 150 after the paths stop at 100.
  for (int i = 0; i < 150; ++i) touch(many / ("n" + std::to_string(1000 + i) + ".md"));
  auto walk = walk_files(many);
  EXPECT_EQ(walk.count, 150u);
  ASSERT_EQ(walk.paths.size(), 100u);
  EXPECT_EQ(walk.paths.front(), "n1000.md");

  // Ten hidden entries sort first and count towards the bound though they are never entered.
  const auto huge = home.path() / "huge";
  for (int i = 0; i < 10; ++i) touch(huge / (".h" + std::to_string(i)));
  for (int i = 0; i < 10'005; ++i) touch(huge / ("f" + std::to_string(100'000 + i) + ".txt"));
  // '.' sorts before 'f', so the ten hidden entries use up 10 of the 10,000 looked at, and 9,990
  // of the 10,005 text files are counted.
  EXPECT_EQ(walk_files(huge).count, 9'990u);
}

TEST(KnowledgeWalk, lists_kept_regular_files_by_name) {
  testing::TempHome home;
  const auto files = home.path() / "files";
  touch(files / "notes.md", "abc");
  // The two names differ only in case, so this needs a file system that tells case apart;
  // elsewhere the second touch would overwrite the first.
  touch(files / "Notes.md", "a");
  touch(files / ".DS_Store", "x");
  touch(files / "sub/inner.md");
  fs::create_symlink(files / "notes.md", files / "link.md");
  auto kept = kept_files(home.path());
  ASSERT_TRUE(kept) << kept.error().message;
  // kept_files takes the home and reads its "files" folder. 'N' sorts before 'n', and the numbers
  // are sizes in bytes.
  EXPECT_EQ(*kept, (std::vector<core::knowledge::File>{{"Notes.md", 1}, {"notes.md", 3}}));
  EXPECT_EQ(kept_files(home.path() / "nowhere").error().message,
            "could not read or write the file: No such file or directory");
}

TEST(KnowledgeWalk, lists_missing_link_bodies_with_plain_names_only) {
  testing::TempHome home;
  touch(home.path() / "links/l1.md");
  RefusedNames refused;
  std::vector<core::knowledge::Link> links = {{"l1", "u", {}, "l1.md", 1, 1},
                                              {"l2", "u", {}, "l2.pdf", 1, 1},
                                              {"l3", "u", {}, "../x.html", 1, 1}};
  // l1 has its body under links/, and l3's name climbs out of that folder, so it is left out
  // rather than reported as missing.
  auto missing = missing_link_bodies(links, home.path(), refused);
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0].id, "l2");
}

TEST(KnowledgeBodies, replace_a_file_whole_under_the_longest_name) {
  testing::TempHome home;
  // GCC 12 sees the inlined string copy overrun a buffer it does not (-Warray-bounds and -Wstringop-overflow, false positives).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
  const std::string longest = std::string(252, 'n') + ".md";
#pragma GCC diagnostic pop
  // The longest name is 252 + 3 = 255 bytes, the usual limit for one file name on Linux. A
  // temporary file named by adding to it would be too long to create.
  for (const auto& name : {std::string("cv.md"), longest}) {
    touch(home.path() / name, "old");
    ASSERT_TRUE(write_body(home.path(), name, "new body")) << name.size();
    std::ifstream in(home.path() / name);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new body");
  }
  // Nothing is left beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(home.path()), fs::directory_iterator()), 2);
  EXPECT_EQ(write_body(home.path() / "missing", "a.md", "x").error().message,
            "could not read or write the file: No such file or directory");
}

}  // namespace
}  // namespace quorvel::knowledge
