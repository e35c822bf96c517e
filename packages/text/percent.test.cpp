/*
 * Runs the three decoders over tables of inputs, many of them shared, to show where they part. A
 * stray "%" is kept by the first two and refused by the exact one, and the byte FF becomes U+FFFD
 * only in percent_decode.
 */
#include "text/percent.hpp"

#include <gtest/gtest.h>

namespace quorvel::text {
namespace {

TEST(PercentDecode, decodes_escapes_and_keeps_what_is_no_escape) {
  struct Case {
    std::string_view in, out;
  } cases[] = {
      {"a%20b", "a b"},
      {"%E2%82%AC", "\xE2\x82\xAC"},
      {"%2f%2F", "//"},
      {"100%", "100%"},
      {"%4", "%4"},
      {"%zz", "%zz"},
      {"%FF", "\xEF\xBF\xBD"},  // no UTF-8 afterwards: U+FFFD
  };
  for (auto [in, out] : cases) EXPECT_EQ(percent_decode(in), out) << in;
}

TEST(PercentDecodeBytes, decodes_escapes_into_their_bytes_and_keeps_what_is_no_escape) {
  // A "+" stays a plus and is not read as a space. The row with %00 gives its length of 3, because
  // a view made from the bare literal would end at the zero byte.
  struct Case {
    std::string_view in, out;
  } cases[] = {
      {"a%20b", "a b"},
      {"%2f%2F", "//"},
      {"a+b", "a+b"},
      {"100%", "100%"},
      {"%4", "%4"},
      {"%%41", "%A"},
      {"%zz", "%zz"},
      {"%FF", "\xFF"},  // the byte itself, for the caller to judge
      {"a%00b", std::string_view("a\0b", 3)},
  };
  for (auto [in, out] : cases) EXPECT_EQ(percent_decode_bytes(in), out) << in;
}

TEST(PercentDecodeExact, decodes_escapes_into_their_bytes_and_refuses_a_stray_percent) {
  struct Case {
    std::string_view in;
    std::optional<std::string> out;
  } cases[] = {
      {"list_leads", "list_leads"},
      {"a%20b", "a b"},
      {"%2f%2F", "//"},
      {"end%41", "endA"},
      {"%FF", std::string("\xFF")},  // the byte itself, for the caller to judge
      {"", ""},
      {"100%", std::nullopt},
      {"%4", std::nullopt},
      {"a%4", std::nullopt},
      {"%zz", std::nullopt},
      {"%g0", std::nullopt},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(percent_decode_exact(in), out) << in;
}

}  // namespace
}  // namespace quorvel::text
