#include "core/json/bounded.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "core/json/codec.hpp"

namespace quorvel::core::json {
namespace {

std::string empty_objects(std::size_t n, std::string_view after = "") {
  std::string text = "{\"x\":[";
  for (std::size_t i = 0; i < n; ++i) text += i ? ",{}" : "{}";
  return text + "]" + std::string(after) + "}";
}

constexpr std::size_t mib = std::size_t(1) << 20;

// A value is refused once it would take more than it may, on the quick reading and on the library's
// alike, and what reads within the bound reads as the unbounded reader reads it.
TEST(BoundedReading, refuses_a_value_past_what_it_may_take_and_reads_the_rest_as_the_strict_reader) {
  const std::string many = empty_objects(100'000);
  std::string numbers = "[1";
  for (int i = 0; i < 100'000; ++i) numbers += ",1";
  numbers += "]";
  struct Case {
    const char* what;
    std::string text;
    std::size_t most;
    const char* refused;  // none: read as parse_strict reads it
  };
  const std::string too_large = "the value would take more than 1 MiB to hold";
  const Case cases[] = {
      {"many small values", many, mib, too_large.c_str()},
      {"many small values, room enough", many, 64 * mib, nullptr},
      {"a fault after the bound", empty_objects(100'000, ",]"), mib, too_large.c_str()},
      {"a fault before the bound", "{\"x\":[{},{},}" + many.substr(6), mib, nullptr},
      {"a repeated member before the bound", "{\"a\":1,\"a\":2," + many.substr(1), mib, nullptr},
      // The bound is the text's first fault: a NUL later on is not named.
      {"a NUL after the bound", empty_objects(100'000, std::string(1, '\0')), mib, too_large.c_str()},
      {"a NUL after the bound in a short text", empty_objects(40, std::string(1, '\0')), 519,
       "the value would take more than 519 bytes to hold"},
      {"a NUL before the bound", "{\"x\":[{}," + std::string(1, '\0') + many.substr(9), mib, nullptr},
      {"a long text counts its bytes", "[\"" + std::string(2 * mib, 'a') + "\"]", mib, too_large.c_str()},
      {"a long key counts its bytes", "{\"" + std::string(2 * mib, 'k') + "\":1}", mib, too_large.c_str()},
      {"a long text within the bound", "[\"" + std::string(2 * mib, 'a') + "\"]", 4 * mib, nullptr},
      {"many numbers", numbers, mib, too_large.c_str()},
      {"an odd bound is said in bytes", many, 1000, "the value would take more than 1000 bytes to hold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t built = 0;
    auto bounded = parse_strict_within(c.text, c.most, &built);
    auto whole = parse_strict(c.text);
    if (c.refused) {
      ASSERT_FALSE(bounded.ok());
      EXPECT_EQ(bounded.error().message, c.refused);
      EXPECT_GT(built, c.most);
      // It stopped there: it counted little more than the bound.
      EXPECT_LT(built, c.most + 2 * mib + 1024);
    } else if (whole.ok()) {
      ASSERT_TRUE(bounded.ok()) << bounded.error().message;
      EXPECT_EQ(*bounded, *whole);
      EXPECT_LE(built, c.most);
    } else {
      ASSERT_FALSE(bounded.ok());
      EXPECT_EQ(bounded.error().message, whole.error().message);
    }
  }
}

// A value counted to take about what it takes: an array of empty objects of a given length is
// counted well above its bytes of text, and within a small factor of them.
TEST(BoundedReading, counts_many_small_values_at_many_times_their_text) {
  const std::string text = empty_objects(10'000);
  std::size_t built = 0;
  ASSERT_TRUE(parse_strict_within(text, 64 * mib, &built).ok());
  EXPECT_GE(built, 10'000u * 64);
  EXPECT_LE(built, 10'000u * 128);
}

}  // namespace
}  // namespace quorvel::core::json
