/*
 * Checks that Version::parse takes only full version texts, and that parsed versions compare by
 * precedence and not as plain text.
 */
#include "updates/version.hpp"

#include <gtest/gtest.h>

namespace quorvel::updates {
namespace {

// Numeric parts compare as numbers, so 2.9.0 is below 2.10.0 and -2 below -10, where text order
// would say the reverse.
TEST(Version, orders_by_precedence) {
  // Each row: lower, higher.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"2.17.0", "2.17.1"},         {"2.17.9", "2.18.0"},       {"2.9.0", "2.10.0"},
      {"1.99.99", "2.0.0"},         {"2.18.0-beta", "2.18.0"},  {"2.18.0-alpha", "2.18.0-beta"},
      {"2.18.0-1", "2.18.0-alpha"}, {"2.18.0-2", "2.18.0-10"},  {"2.18.0-rc", "2.18.0-rc.1"},
  };
  for (const auto& [low, high] : rows) {
    auto a = Version::parse(low), b = Version::parse(high);
    ASSERT_TRUE(a && b) << low << " " << high;
    EXPECT_LT(*a, *b) << low << " < " << high;
    // The reverse is asked too, so that both operators agree.
    EXPECT_GT(*b, *a) << high << " > " << low;
  }
}

TEST(Version, build_metadata_does_not_count) {
  EXPECT_EQ(*Version::parse("2.17.0+abc"), *Version::parse("2.17.0"));
}

TEST(Version, refuses_what_is_not_a_version) {
  for (auto text : {"", "2", "2.17", "v2.17.0", "2.17.0.1", "02.17.0", "2.x.0", "2.17.0-", "2.17.0-a..b",
                    "2.17.0-01", " 2.17.0", "2.17.0+", "-1.0.0"})
    EXPECT_FALSE(Version::parse(text)) << text;
}

}  // namespace
}  // namespace quorvel::updates
