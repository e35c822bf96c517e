#include "core/json/names_seen.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace quorvel::core::json::detail {
namespace {

// The names of an object as its reader adds them: each looked for among those before it.
struct Object {
  std::vector<std::string> names;
  NamesSeen seen;
  std::size_t looked_at = 0;  // names compared, over all the lookups

  std::size_t give(const std::string& name) {
    const auto name_of = [&](std::size_t i) -> std::string_view {
      ++looked_at;
      return names[i];
    };
    const std::size_t at = seen.find_or_add(name, names.size(), name_of);
    if (at == NamesSeen::none) names.push_back(name);
    return at;
  }
};

// Each name is compared with a few others at most, however many came before it: an object of n
// members costs n, not n².
TEST(NamesSeen, finds_each_name_by_looking_at_a_few_others_whatever_the_object_holds) {
  for (const std::size_t n : {10u, 1'000u, 100'000u}) {
    SCOPED_TRACE(n);
    Object object;
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(object.give("m" + std::to_string(i)), NamesSeen::none);
    EXPECT_LE(object.looked_at, 16 * 16 + 8 * n);
    const std::size_t before = object.looked_at;
    for (std::size_t i = 0; i < n; i += 1 + n / 100) EXPECT_EQ(object.give("m" + std::to_string(i)), i);
    EXPECT_LE(object.looked_at - before, 16 * 101);
    EXPECT_EQ(object.names.size(), n);
  }
}

TEST(NamesSeen, tells_apart_names_that_differ_in_length_or_one_byte_and_the_empty_name) {
  Object object;
  const std::vector<std::string> names = {"", "a", "aa", std::string(1, '\0'), std::string("a\0", 2), "ab", "ba",
                                          std::string(100, 'x'), std::string(99, 'x') + "y", "\xC3\xA9", "e\xCC\x81"};
  for (int round = 0; round < 3; ++round)
    for (std::size_t i = 0; i < 40; ++i) object.give("filler" + std::to_string(round * 40 + i));
  for (const auto& name : names) EXPECT_EQ(object.give(name), NamesSeen::none) << ::testing::PrintToString(name);
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(object.give(names[i]), 120 + i) << ::testing::PrintToString(names[i]);
}

// A name looked for but never added (its reading stopped there), or a table left from another
// object, is never taken for one of the names given.
TEST(NamesSeen, is_made_anew_when_the_names_are_not_the_ones_it_holds) {
  NamesSeen seen;
  std::vector<std::string> names;
  for (int i = 0; i < 50; ++i) names.push_back("n" + std::to_string(i));
  const auto name_of = [&](std::size_t i) -> std::string_view { return names[i]; };
  EXPECT_EQ(seen.find_or_add("n49", 49, name_of), NamesSeen::none);  // taken as the 49th, which it is
  EXPECT_EQ(seen.find_or_add("late", 50, name_of), NamesSeen::none);  // looked for, never added
  EXPECT_EQ(seen.find_or_add("n3", 50, name_of), 3u);
  // Another object of other names, the table not cleared.
  std::vector<std::string> other;
  for (int i = 0; i < 30; ++i) other.push_back("o" + std::to_string(i));
  const auto other_of = [&](std::size_t i) -> std::string_view { return other[i]; };
  seen.clear();
  EXPECT_EQ(seen.find_or_add("n3", 30, other_of), NamesSeen::none);
  EXPECT_EQ(seen.find_or_add("o29", 30, other_of), 29u);
}

TEST(NamesSeen, hashes_by_a_key_of_its_own) {
  EXPECT_EQ(keyed_hash("name"), keyed_hash("name"));
  EXPECT_NE(keyed_hash("name"), keyed_hash("namf"));
  EXPECT_NE(keyed_hash(""), keyed_hash(std::string(1, '\0')));
  EXPECT_NE(keyed_hash(std::string(8, 'a')), keyed_hash(std::string(9, 'a')));
}

}  // namespace
}  // namespace quorvel::core::json::detail
