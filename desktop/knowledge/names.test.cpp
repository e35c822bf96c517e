/*
 * Checks the two levels of name checking, the plain one and the stricter one for server names, and
 * that a refusal is remembered.
 */
#include "knowledge/names.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quorvel::knowledge {
namespace {

TEST(KnowledgeNames, accept_only_one_plain_component) {
  // The NUL case passes its length of 6, since a plain literal would stop at "a" and be accepted.
  const std::pair<std::string, bool> cases[] = {
      {"cv.pdf", true},
      {"Lebenslauf für Ada.md", true},
      {"notes (2).md", true},
      {"", false},
      {".md", false},
      {"..", false},
      {"a/b.md", false},
      {"c:d.md", false},
      {"a\\b.md", false},
      {std::string("a\0b.md", 6), false},
  };
  for (const auto& [name, plain] : cases) EXPECT_EQ(plain_file_name(name).has_value(), plain) << name;
}

TEST(KnowledgeNames, refuse_a_server_name_with_a_control_character) {
  // Shared by all the cases, so the checks after the loop see what it recorded.
  RefusedNames refused;
  const std::pair<std::string, bool> cases[] = {
      {"cv.pdf", true}, {"../x", false}, {"a\tb.md", false}, {"a\x7f.md", false}, {"a\xc2\x85.md", false},
      {"é.md", true},
  };
  for (const auto& [name, kept] : cases) EXPECT_EQ(server_file_name(name, refused).has_value(), kept) << name;
  // Each refused name counts as seen once.
  EXPECT_FALSE(refused.first_time("../x"));
  EXPECT_TRUE(refused.first_time("../y"));
}

}  // namespace
}  // namespace quorvel::knowledge
