/*
 * Checks the codec in both directions: known pairs, the shape of the padding, and the texts that
 * decode must refuse.
 */
#include "core/base64.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace quorvel::core;

TEST(Base64, encodes_and_decodes_the_standard_vectors) {
  // The last pair passes its length, 3, because a plain literal would end at the zero byte; it
  // also reaches both "+" and "/".
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},           {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
      {std::string("\xfb\xff\x00", 3), "+/8A"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(base64::encode(bytes), text);
    EXPECT_EQ(base64::decode(text), bytes) << text;
  }
  // All 256 byte values in one string catch sign errors above 0x7F. Its 256 bytes leave one over
  // after 85 groups, so padding is covered too.
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(base64::decode(base64::encode(all)), all);
}

TEST(Base64, pads_to_groups_of_four_without_line_breaks) {
  EXPECT_EQ(base64::encode(""), "");
  EXPECT_EQ(base64::encode("f"), "Zg==");
  EXPECT_EQ(base64::encode("fo"), "Zm8=");
  EXPECT_EQ(base64::encode("foo"), "Zm9v");
  EXPECT_EQ(base64::encode(std::string(100, 'x')).find('\n'), std::string::npos);
  EXPECT_EQ(base64::encode("\xfb\xff"), "+/8=");
}

// Each text breaks one rule or more, and nullopt is expected rather than a partial result, even
// where the first group is valid.
TEST(Base64, refuses_every_text_that_is_not_canonical) {
  for (const char* text : {
           "Zm9vYg=",    // a missing "="
           "Zm9vYg",     // no padding
           "Zm9vY===",   // padding too long
           "Zm=vYg==",   // "=" inside
           "Zh==",       // bits left over
           "Zm9=",       // bits left over with one "="
           "Zm9v\n",     // a line break
           "Zm9v YmFy",  // a space
           "Zm9v-_==",   // the URL alphabet
           "====",
       }) {
    EXPECT_EQ(base64::decode(text), std::nullopt) << text;
  }
}

}  // namespace
