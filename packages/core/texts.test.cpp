/*
 * Pins down the text rules where bytes and characters differ, what tidying drops, and how
 * snake_case names are joined.
 */
#include "core/texts.hpp"

#include <gtest/gtest.h>

namespace {

using namespace quorvel::core;

TEST(Texts, trim_unicode_white_space_and_count_scalar_values) {
  // The spaces here take one, two and three bytes in UTF-8, so both directions of trimming have to
  // step by whole characters.
  EXPECT_EQ(trim(" \t\u00a0word\u2003\u3000\n"), "word");
  EXPECT_EQ(trim("\u200bword"), "\u200bword");  // a zero-width space is no White_Space
  EXPECT_EQ(trim("   "), "");
  // Six scalar values in nine bytes: é takes two and the ellipsis three.
  EXPECT_EQ(count_chars("héllo…"), 6u);
  EXPECT_EQ(take_chars("héllo", 2), "hé");
  EXPECT_EQ(take_chars("hé", 9), "hé");
}

TEST(Texts, tidy_optional_texts_to_what_remains) {
  EXPECT_EQ(tidy_text(std::string("  word  ")), "word");
  EXPECT_EQ(tidy_text(std::string(" \n ")), std::nullopt);
  EXPECT_EQ(tidy_text(std::nullopt), std::nullopt);
  // The absent text and the blank one both vanish without leaving a gap, and the order stays.
  EXPECT_EQ(tidy_texts({std::string(" a "), std::nullopt, std::string("  "), std::string("b")}),
            (std::vector<std::string>{"a", "b"}));
}

}  // namespace

TEST(CamelCase, joins_snake_case_words) {
  struct Case {
    std::string_view snake;
    FirstLetter first;
    std::string_view camel;
  };
  // The empty name checks that asking for a capital adds nothing when there is no letter.
  for (const auto& c : std::initializer_list<Case>{{"created_at", FirstLetter::kept, "createdAt"},
                                                   {"id", FirstLetter::kept, "id"},
                                                   {"sign_in", FirstLetter::capital, "SignIn"},
                                                   {"look_up_invitation", FirstLetter::capital, "LookUpInvitation"},
                                                   {"", FirstLetter::capital, ""}})
    EXPECT_EQ(camel_case(c.snake, c.first), c.camel) << c.snake;
}
