/*
 * Draws 200 identifiers and checks the form of each and that none repeats.
 */
#include "text/uuid.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace quorvel::text {
namespace {

TEST(Uuid, is_version_4_and_fresh_each_time) {
  // The literal 4 and the class [89ab] pin the version and variant bits.
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    auto id = uuid_v4();
    EXPECT_TRUE(std::regex_match(id, form)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
}  // namespace quorvel::text
