/*
 * Checks percent_decode against a table of whole, cut-off and malformed escapes, in both hex
 * cases.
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
  // EXPECT lets the remaining cases run after a mismatch, and the streamed input names the failing
  // one.
  for (auto [in, out] : cases) EXPECT_EQ(percent_decode(in), out) << in;
}

}  // namespace
}  // namespace quorvel::text
