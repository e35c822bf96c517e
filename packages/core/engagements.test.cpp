#include "core/engagements.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace engagement_fixture {

namespace json = quorvel::core::json;
using namespace quorvel::core::engagements;

// A holder like the stored engagement: the content's members beside its own, a reaction elsewhere.
struct Done {
  std::string id;
  Content content;
  std::optional<Reaction> suggested;
  static constexpr auto describe() {
    return json::record<Done>("", json::field<&Done::id>("id"), json::field<&Done::content>("content").flatten(),
                              json::field<&Done::suggested>("suggested"));
  }
};
QV_JSON(Done);
QV_JSON_DEFINE(Done)

}  // namespace engagement_fixture

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::engagements;
using engagement_fixture::Done;

TEST(EngagementRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["Reaction"] = json::schema_for<Reaction>();
  all["Content"] = json::schema_for<Content>();
  quorvel::testing::expect_golden("packages/core/golden/engagements.schemas.json", all.dump(2) + "\n");
}

TEST(EngagementRecords, read_and_write_the_three_forms) {
  struct Row {
    const char* text;
  };
  for (auto [text] : {Row{R"({"part":"reaction","reaction":"like"})"}, Row{R"({"part":"repost"})"},
                      Row{R"({"part":"comment","text":"Well said!"})"}}) {
    auto content = json::read<Content>(std::string_view(text));
    ASSERT_TRUE(content) << text;
    EXPECT_EQ(json::write_text(*content), text);
  }
  EXPECT_EQ(json::read<Content>(R"({"part": "reaction"})").error().message, "missing field `reaction`");
  EXPECT_EQ(json::read<Content>(R"({"part": "comment"})").error().message, "missing field `text`");
  EXPECT_EQ(json::read<Content>(R"({"part": "reaction", "reaction": null})").error().message,
            "invalid type: null, expected a string");
}

TEST(EngagementRecords, take_reaction_words_exactly) {
  for (const char* word : {"Like", "celebrated", "LIKE", ""}) {
    auto r = json::read<Content>(std::string(R"({"part": "reaction", "reaction": ")") + word + "\"}");
    ASSERT_FALSE(r) << word;
    EXPECT_EQ(r.error().message, "unknown variant `" + std::string(word) +
                                     "`, expected one of `like`, `celebrate`, `support`, `love`, `insightful`, `funny`");
  }
  EXPECT_EQ(json::to_word(Reaction::insightful), "insightful");
}

TEST(EngagementRecords, stand_flat_in_their_holder_with_one_reaction_definition) {
  Done done{"e1", Content{Commented{"Nice"}}, Reaction::celebrate};
  EXPECT_EQ(json::write_text(done), R"({"id":"e1","part":"comment","text":"Nice","suggested":"celebrate"})");
  auto schema = json::schema_for<Done>();
  ASSERT_EQ(schema["$defs"].size(), 1u);
  EXPECT_TRUE(schema["$defs"].contains("quorvel_core::engagements::Reaction"));
  EXPECT_EQ(schema["oneOf"], json::schema_for<Content>()["oneOf"]);
  EXPECT_FALSE(schema.contains("description"));
}

}  // namespace
