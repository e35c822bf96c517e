// The strict reader reads the common run of a text itself and leaves the rest to Boost.JSON's
// parser, wherever that run ends: the value it reads, or the sentence it refuses with, is the one
// nlohmann's own parser gives for the same text.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "core/json/codec.hpp"
#include "core/json/edits.test.hpp"

namespace {

namespace json = quorvel::core::json;

std::string strict(std::string_view text) {
  auto read = json::parse_strict(text);
  return read ? read->dump() : "refused: " + read.error().message;
}

std::string library(std::string_view text) {
  try {
    return json::Value::parse(text).dump();
  } catch (const nlohmann::json::exception& e) {
    return "refused: " + json::detail::library_reason(e);
  }
}

// Every token the quick reading takes (escapes, bytes of two to four, whole numbers up to 18 digits,
// the three words, empty and nested containers, white space of each kind around every token), then
// each kind it leaves to the library: \u escapes, longer numbers, signs, fractions and exponents.
const std::string taken = "\xEF\xBB\xBF" R"( {"plain": "text", "escaped": "a\"b\\c\/d\be\ff\ng\rh\ti",)"
                          R"( "bytes": "é€😀 ok",)"
                          // The first and last of each length and those beside the surrogates.
                          " \"edges\": \"\xc2\x80 \xdf\xbf \xe0\xa0\x80 \xed\x9f\xbf \xee\x80\x80 \xf0\x90\x80\x80 \xf4\x8f\xbf\xbf\","
                          R"( "numbers": [0, 7, 123456789012345678], "words": [true, false, null],)"
                          R"( "empty": [{}, [], ""], "nested": {"a": [[1], {"b": {"c": [null]}}]}, "spaced" :)"
                          "\t[ 1 ,\r\n 2 ] }\n";
const std::string left = R"({"unicode": "\u00e9\ud83d\ude00", "numbers": [1234567890123456789, 18446744073709551616,)"
                         R"( -3, -0, 1.5, 2e3, 1E-2]})";

TEST(QuickReading, reads_a_text_and_every_one_byte_edit_of_it_as_the_library_does) {
  ASSERT_EQ(strict(taken).substr(0, 18), R"({"plain":"text","e)");
  const std::string_view swaps = "\"\\,:}]{[1-0e.ntu/ \n\t\x01\x1f\x80\x8f\x90\x9f\xa0\xbf\xc0\xc1\xc3\xe0\xed\xf0\xf4\xf5\xff";
  std::size_t edits = 0;
  auto check = [&](const std::string& text) {
    const std::string ours = strict(text);
    // A member given twice is refused by the strict reader alone.
    if (ours.starts_with("refused: duplicate field")) return;
    ++edits;
    ASSERT_EQ(ours, library(text)) << ::testing::PrintToString(text);
  };
  for (const std::string& sample : {taken, left}) json::edits::each_one_byte_edit(sample, swaps, check);
  EXPECT_GT(edits, 10000u);
}

// Where the quick reading stops far into a text, the library's parser goes on from there, inside
// every kind of container and place.
TEST(QuickReading, hands_the_rest_of_a_long_text_on_at_any_place) {
  std::string head = R"({"items": [)";
  for (int i = 0; i < 3000; ++i) head += R"({"id": "item-)" + std::to_string(i) + R"(", "n": )" + std::to_string(i) + "},";
  for (const std::string_view tail : {R"(1.5]})", R"(-1]})", R"("\u00e9"]})", R"({"x": 1e2}]})", R"([[], {"y": [-0]}]]})",
                                      R"(1,]})", R"({"a" 1}]})", R"({"a":1,}]})", R"(01]})", R"(tru]})", R"("x]})",
                                      "\"\x01\"]}", "\"\xc3\"]}", R"(1] , "more": {"z": [2.5]}})", R"(1]} x)"}) {
    const std::string text = head + std::string(tail);
    EXPECT_EQ(strict(text), library(text)) << tail;
  }
}

}  // namespace
