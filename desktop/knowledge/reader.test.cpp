/*
 * Checks check_folder_path on full, relative, overlong and long-form paths.
 */
#include "knowledge/reader.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quorvel::knowledge {
namespace {

TEST(KnowledgeReader, takes_only_full_paths_of_at_most_1000_characters_as_folders) {
  // The length cases sit on both sides of the limit. A slash, 998 letters and "é" make 1000
  // characters and pass, though they take 1001 bytes; one more letter fails.
  const std::pair<std::string, bool> cases[] = {
      {"/Users/ada/Notes", true},
      {"C:\\Users\\ada", true},
      {"d:/notes", true},
      {"\\\\server\\share", true},
      {"/" + std::string(999, 'a'), true},
      {"/" + std::string(998, 'a') + "\xc3\xa9", true},  // 1000 characters, 1001 bytes
      {"/" + std::string(1000, 'a'), false},
      {"/" + std::string(999, 'a') + "\xc3\xa9", false},
      {"\\\\?\\C:\\long", false},
      {"notes/here", false},
      {"C:", false},
      {"C:notes", false},
      {"", false},
  };
  for (const auto& [path, taken] : cases) EXPECT_EQ(check_folder_path(path), taken) << path;
}

}  // namespace
}  // namespace quorvel::knowledge
