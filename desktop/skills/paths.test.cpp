/*
 * Pins which file paths check_path accepts, the exact sentence it refuses each of the others with,
 * and which paths is_junk marks. Both tests walk a table of pairs, so a new case is one more row.
 * In the first table an empty refusal means that the path is accepted.
 */
#include "skills/paths.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quorvel::skills {
namespace {

TEST(SkillPaths, check_each_part_of_a_path_in_order) {
  const std::string name255(255, 'n'), name256(256, 'n');
  std::string path1024;
  // Five parts of 201 bytes, slash included, make 1005, and the 19 below bring the path to exactly
  // 1024. No part comes near 255 bytes, so only the whole path's length can refuse path1025.
  for (int i = 0; i < 5; ++i) path1024 += std::string(200, 'p') + "/";
  path1024 += std::string(19, 'a');
  const std::string path1025 = path1024 + "x";
  // Device names are matched in either case against the text before the first dot: nul.tar.gz is
  // refused, while com0, com10 and console.md pass.
  const std::pair<std::string, std::string> cases[] = {
      {"scripts/run.py", ""},
      {"SKILL.md", ""},
      {".github/ci.yml", ""},
      {"docs/caf\xC3\xA9.md", ""},
      {name255, ""},
      {path1024, ""},
      {"com0.txt", ""},
      {"lpt0", ""},
      {"com10", ""},
      {".con", ""},
      {"console.md", ""},
      {path1025, "a skill's file path is at most 1024 bytes"},
      {"/etc/passwd", "/etc/passwd is no path inside the skill"},
      {"a//b", "a//b is no path inside the skill"},
      {"a/", "a/ is no path inside the skill"},
      {"", " is no path inside the skill"},
      {"./a", "./a is no path inside the skill"},
      {"a/../../b", "a/../../b is no path inside the skill"},
      // The form of the whole path is checked before any part's name.
      {"a?/../b", "a?/../b is no path inside the skill"},
      {"x/" + name256, "a name in x/" + name256 + " is over 255 bytes"},
      {"what?.md", "what?.md has a character no file name may have"},
      {"a\\b", "a\\b has a character no file name may have"},
      {"tab\there", "tab\there has a character no file name may have"},
      {"del\x7f", "del\x7f has a character no file name may have"},
      {"c1\xC2\x85", "c1\xC2\x85 has a character no file name may have"},
      {"say\"hi\"", "say\"hi\" has a character no file name may have"},
      {"a:b|c", "a:b|c has a character no file name may have"},
      {"CON.md", "CON.md is a name Windows refuses"},
      {"docs/aux", "docs/aux is a name Windows refuses"},
      {"Lpt3.txt", "Lpt3.txt is a name Windows refuses"},
      {"com9", "com9 is a name Windows refuses"},
      {"nul.tar.gz", "nul.tar.gz is a name Windows refuses"},
      {"notes.", "notes. is a name Windows refuses"},
      {"notes ", "notes  is a name Windows refuses"},
      // Parts are checked one after the other, each through every rule.
      {"CON/what?", "CON/what? is a name Windows refuses"},
      {"what?/CON", "what?/CON has a character no file name may have"},
  };
  for (const auto& [path, refusal] : cases) {
    auto checked = check_path(path);
    EXPECT_EQ(checked ? "" : checked.error().message, refusal) << path;
  }
}

// Names are compared whole and by case, so .git is junk but .github and thumbs.db are not; "._" is
// matched as a prefix. Paths that check_path refuses, such as a//b, still get an answer here.
TEST(SkillPaths, tell_junk_by_whole_components) {
  const std::pair<const char*, bool> cases[] = {
      {"__MACOSX/brand-carousel/SKILL.md", true},
      {"brand-carousel/._SKILL.md", true},
      {"brand-carousel/.git/config", true},
      {"brand-carousel/.DS_Store", true},
      {"Thumbs.db", true},
      {"a/desktop.ini", true},
      {"._", true},
      {"brand-carousel/.github/ci.yml", false},
      {"brand-carousel/.gitignore", false},
      {"thumbs.db", false},
      {"a/_.md", false},
      {"a//b", false},
      {"", false},
  };
  for (auto [path, junk] : cases) EXPECT_EQ(is_junk(path), junk) << path;
}

}  // namespace
}  // namespace quorvel::skills
