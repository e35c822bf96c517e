/*
 * Checks patterns against their bracketed forms: digits, dots and wildcards stay as they are, and
 * so does a two-byte UTF-8 letter.
 */
#include "base/app_handle.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(FileChooser, matches_a_pattern_s_letters_in_either_case) {
  const std::pair<const char*, const char*> cases[] = {
      {"*.md", "*.[mM][dD]"},
      {"*.PDF", "*.[pP][dD][fF]"},
      {"*.tar.gz", "*.[tT][aA][rR].[gG][zZ]"},
      {"notes-2?.txt", "[nN][oO][tT][eE][sS]-2?.[tT][xX][tT]"},
      {"*.\xc3\xa9", "*.\xc3\xa9"},
  };
  for (const auto& [pattern, blind] : cases) EXPECT_EQ(case_blind_pattern(pattern), blind) << pattern;
}

}  // namespace
}  // namespace quorvel
