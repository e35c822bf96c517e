#include "core/json/held.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/activities.hpp"
#include "core/json/codec.hpp"
#include "core/review.hpp"

namespace quorvel::core::json {
namespace {

// A text past the string's own 15 bytes takes a block of its own; one-letter texts hold nothing
// beyond the string, so a list of them costs 32 bytes or more a text however short its JSON is.
TEST(Held, counts_what_texts_lists_and_options_hold_beyond_their_size) {
  EXPECT_EQ(held(std::string("a")), 0u);
  EXPECT_EQ(held(std::string(15, 'x')), 0u);
  EXPECT_EQ(held(std::string(16, 'x')), 32u);
  EXPECT_EQ(held(std::string(1000, 'x')), heap_block(1001));
  std::vector<std::string> tags(1000, "a");
  EXPECT_EQ(held(tags), heap_block(1000 * sizeof(std::string)));
  EXPECT_GE(held(tags), 32u * tags.size());
  EXPECT_EQ(held(std::optional<std::string>()), 0u);
  EXPECT_EQ(held(std::optional<std::string>(std::string(100, 'x'))), heap_block(101));
  EXPECT_EQ(held(std::map<std::string, int>{{"a", 1}}), heap_block(32 + sizeof(std::pair<const std::string, int>)));
  EXPECT_EQ(held(Value::parse(R"({"a":[1,"bb"]})")),
            heap_block(sizeof(Value::object_t)) + heap_block(sizeof(Value::object_t::value_type)) +
                heap_block(sizeof(Value::array_t)) + heap_block(2 * sizeof(Value)) + heap_block(sizeof(std::string)));
}

// A record is counted member by member through its declaration, nested records, lists of records
// and tagged unions among them: what one of many one-letter tags holds is far past its text.
TEST(Held, counts_a_record_through_its_declared_members) {
  const std::string text = R"({"activity":{"id":"a1","leadId":"l1","leadUrl":"https://www.linkedin.com/in/ada",)"
                           R"("kind":"post","url":"https://www.linkedin.com/feed/update/a1","text":")" +
                           std::string(500, 't') + R"(","media":{"images":[]},"tags":[)" +
                           [] {
                             std::string tags;
                             for (int i = 0; i < 1000; ++i) tags += std::string(i ? "," : "") + "\"a\"";
                             return tags;
                           }() +
                           R"(],"createdAt":1},"schedules":[],"engagements":[],"responses":[]})";
  auto card = read<review::ActivityCard>(text);
  ASSERT_TRUE(card.ok()) << card.error().message;
  const auto& activity = card.value().activity;
  const std::size_t tags = held(activity.tags);
  EXPECT_EQ(tags, heap_block(activity.tags.capacity() * sizeof(std::string)));
  const std::size_t own = held(activity.id) + held(activity.lead_id) + held(activity.lead_url) + held(activity.url) +
                          held(activity.text) + tags;
  EXPECT_GE(held(activity), own);
  EXPECT_LT(held(activity), own + 1024);
  EXPECT_EQ(held(card.value()), held(activity));
  EXPECT_GT(held(card.value()), 8 * 1000u * 4) << "eight times the tags' text at least";
  const std::vector<review::ActivityCard> cards(3, card.value());
  EXPECT_EQ(held_items(cards.data(), cards.data() + cards.size()), 3 * (sizeof(review::ActivityCard) + held(card.value())));
}

}  // namespace
}  // namespace quorvel::core::json
