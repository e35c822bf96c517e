#include "text/utf8.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace quorvel::utf8 {
namespace {

TEST(Utf8, accepts_well_formed_text_and_refuses_the_rest) {
  // Long ASCII is taken a word at a time: a sequence reads alike wherever it falls among words.
  const auto among_ascii = [](const std::string& sequence, std::size_t before, std::size_t after) {
    return std::string(before, 'a') + sequence + std::string(after, 'b');
  };
  for (std::string ok : {"", "plain", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xf4\x8f\xbf\xbf", "\xed\x9f\xbf"}) {
    EXPECT_TRUE(is_valid(ok)) << ::testing::PrintToString(ok);
    for (std::size_t before = 0; before <= 17; ++before)
      for (std::size_t after : {0, 3, 16}) EXPECT_TRUE(is_valid(among_ascii(ok, before, after))) << before << " " << after;
  }
  for (std::string bad : {"\x80", "\xc1\xbf", "\xe0\x9f\xbf", "\xed\xa0\x80", "\xf0\x8f\xbf\xbf", "\xf4\x90\x80\x80",
                          "\xf5\x80\x80\x80", "\xc3", "\xe2\x82", "a\xffz"}) {
    EXPECT_FALSE(is_valid(bad)) << ::testing::PrintToString(bad);
    for (std::size_t before = 0; before <= 17; ++before)
      for (std::size_t after : {0, 3, 16})
        EXPECT_FALSE(is_valid(among_ascii(bad, before, after))) << ::testing::PrintToString(bad) << before << " " << after;
  }
}

TEST(Utf8, lossy_replaces_each_broken_sequence_once) {
  EXPECT_EQ(lossy("a\xe2\x82z"), "a\xef\xbf\xbdz");          // a cut-short character is one replacement
  EXPECT_EQ(lossy("\xff\xfe"), "\xef\xbf\xbd\xef\xbf\xbd");  // two stray bytes are two
  EXPECT_EQ(lossy("caf\xc3\xa9"), "caf\xc3\xa9");
}

}  // namespace
}  // namespace quorvel::utf8
