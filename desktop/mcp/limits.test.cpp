/*
 * Checks the shared paging rules at their edges: limits and days brought into range, the reading
 * of `UsageArgs`, and the cutting of a page to its byte budget. The page tests build items of an
 * exact JSON size, so that a single byte decides whether an item stays.
 */
#include "mcp/limits.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/json/codec.hpp"
#include "core/json/tool.hpp"

namespace limits_fixture {

namespace json = quorvel::core::json;

// A small record for the page tests: `id` is what `next` should name, `text` is padding.
struct Item {
  std::string id;
  std::string text;
  static constexpr auto describe() {
    return json::record<Item>("", json::field<&Item::id>("id"), json::field<&Item::text>("text"));
  }
};
QV_JSON(Item);
QV_JSON_DEFINE(Item)

}  // namespace limits_fixture

namespace {

using namespace quorvel::mcp;
using limits_fixture::Item;

// The largest value the type holds, for a caller that means "no limit"; it comes down to the
// maximum like any other.
constexpr auto none = std::numeric_limits<std::uint32_t>::max();

TEST(PagingRule, reads_a_missing_limit_as_50_and_brings_others_into_1_to_100) {
  struct Row {
    std::optional<std::uint32_t> asked;
    std::uint32_t used;
  };
  const Row rows[] = {{std::nullopt, 50}, {0, 1}, {1, 1}, {37, 37}, {100, 100}, {101, 100}, {none, 100}};
  // The 12345 only labels a failure of the row without a limit.
  for (const Row& row : rows) EXPECT_EQ(page_limit(row.asked), row.used) << row.asked.value_or(12345);
}

TEST(DaysRule, brings_the_days_into_today_to_a_year) {
  struct Row {
    std::uint32_t asked;
    std::uint32_t used;
  };
  const Row rows[] = {{0, 1}, {1, 1}, {30, 30}, {365, 365}, {366, 365}, {100000, 365}, {none, 365}};
  for (const Row& row : rows) EXPECT_EQ(days_within(row.asked), row.used) << row.asked;
}

TEST(UsageArgs, requires_its_days_and_refuses_any_other_field) {
  namespace json = quorvel::core::json;
  struct Row {
    json::Value given;
    const char* reason;  // empty: it reads
  };
  // Null arguments read like an empty object. 4294967296 is one more than a u32 holds, so it is
  // refused rather than wrapped to 0.
  const Row rows[] = {
      {{{"days", 30}}, ""},
      {nullptr, "missing field `days`"},
      {json::Value::object(), "missing field `days`"},
      {{{"days", -1}}, "invalid value: integer `-1`, expected u32"},
      {{{"days", 4294967296}}, "invalid value: integer `4294967296`, expected u32"},
      {{{"days", 7}, {"since", 1}}, "unknown field `since`, expected `days`"},
  };
  for (const Row& row : rows) {
    auto read = json::read_arguments<UsageArgs>(&row.given);
    if (*row.reason == 0) {
      ASSERT_TRUE(read) << read.error().message;
      // Only the first row reads, hence the fixed 30.
      EXPECT_EQ(read->days, 30u);
    } else {
      ASSERT_FALSE(read) << row.given.dump();
      EXPECT_EQ(read.error().message, std::string(json::deserialize_prefix) + row.reason);
    }
  }
}

// An item whose compact JSON is exactly `bytes` long.
Item sized(std::string id, std::size_t bytes) {
  Item item{std::move(id), ""};
  // The size with an empty text: `{"id":"a0","text":""}` is 21 bytes, so 15000 asks for 14979
  // letters, each one byte in JSON. `bytes` must not be less than this, as the subtraction is
  // unsigned.
  std::size_t bare = quorvel::core::json::write_text(item).size();
  item.text.assign(bytes - bare, 'x');
  return item;
}

TEST(FitPage, keeps_the_leading_items_within_the_budget_and_names_the_first_left_out) {
  struct Row {
    const char* name;
    std::vector<std::size_t> sizes;
    std::size_t kept;
  };
  // The budget is 40000 bytes of item texts, commas not counted. 15000 and 20000 make 35000: a
  // further 5000 lands exactly on the budget and stays, 5001 does not.
  const Row rows[] = {
      {"the third passes the budget", {15000, 20000, 6000, 1000}, 2},
      {"exactly the budget", {15000, 20000, 5000}, 3},
      {"one over the budget", {15000, 20000, 5001}, 2},
      {"a first item larger than the budget stays alone", {50000, 100}, 1},
      {"a lone item larger than the budget", {50000}, 1},
      {"a single item of exactly the budget", {40000, 1000}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<Item> items;
    for (std::size_t i = 0; i < row.sizes.size(); ++i) items.push_back(sized("a" + std::to_string(i), row.sizes[i]));
    // Stands for the cursor the server gave, which has to survive when no item is cut.
    std::optional<std::string> next = "server-next";
    fit::page(items, next, [](const Item& item) { return item.id; });
    ASSERT_EQ(items.size(), row.kept);
    EXPECT_EQ(items.back().id, "a" + std::to_string(row.kept - 1));
    EXPECT_EQ(next, row.kept < row.sizes.size() ? "a" + std::to_string(row.kept) : "server-next");
  }
}

TEST(FitPage, leaves_an_empty_page_and_its_next_alone) {
  std::vector<Item> items;
  std::optional<std::string> next;
  fit::page(items, next, [](const Item& item) { return item.id; });
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(next, std::nullopt);
}

}  // namespace
