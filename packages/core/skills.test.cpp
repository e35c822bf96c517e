/*
 * Pins the JSON form of the skill records, so that a change to a describe() shows up as a failed
 * test. One sample skill feeds all the tests, and each changes its own copy. The first compares
 * schemas and a full record with golden files, the second checks the exact text and the way back,
 * and the third checks what reading refuses and with which words.
 */
#include "core/skills.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::skills;

// Filled in declaration order. Only the license is empty, so the golden record shows a null beside
// optionals that hold a value.
Skill sample_skill() {
  return Skill{"s1",
               Frontmatter{"brand-carousel", "Lays out a LinkedIn carousel in the org's brand.", std::nullopt, "Python 3.11"},
               Source::github,
               "https://github.com/veskand/skills/tree/main/brand-carousel",
               true,
               true,
               "v7",
               48213,
               "u1",
               "u2",
               1792000000000,
               1792003600000};
}

TEST(SkillRecords, pin_their_schemas_and_json) {
  json::Value schemas = json::Value::object();
  schemas["Source"] = json::schema_for<Source>();
  schemas["Skill"] = json::schema_for<Skill>();
  schemas["Skills"] = json::schema_for<Skills>();
  // The added newline ends the golden file's last line, as dump() itself writes none.
  quorvel::testing::expect_golden("packages/core/golden/skills.schemas.json", schemas.dump(2) + "\n");
  json::Value records = json::Value::object();
  records["Skill"] = json::write(sample_skill());
  quorvel::testing::expect_golden("packages/core/golden/skills.records.json", records.dump(2) + "\n");
}

TEST(SkillRecords, stand_the_frontmatter_beside_the_id) {
  auto skill = sample_skill();
  // With the license already empty in the sample, this and the reset of source_url leave all three
  // optionals empty, so the text below must show three nulls.
  skill.frontmatter.compatibility.reset();
  skill.source = Source::written;
  skill.source_url.reset();
  auto text = json::write_text(skill);
  EXPECT_EQ(text,
            R"({"id":"s1","name":"brand-carousel","description":"Lays out a LinkedIn carousel in the org's brand.",)"
            R"("license":null,"compatibility":null,"source":"written","sourceUrl":null,"enabled":true,"scripts":true,)"
            R"("version":"v7","bytes":48213,"createdBy":"u1","updatedBy":"u2","createdAt":1792000000000,)"
            R"("updatedAt":1792003600000})");
  // Two ways of writing must agree: straight to text, and through a json::Value that is then
  // dumped. That holds only while both keep the same key order.
  EXPECT_EQ(json::write(skill).dump(), text);
  auto back = json::read<Skill>(text);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(back->frontmatter.name, "brand-carousel");
  EXPECT_FALSE(back->frontmatter.license || back->frontmatter.compatibility);
  // Writing the record again must give the same text, which covers the members not checked one by
  // one.
  EXPECT_EQ(json::write_text(*back), text);
}

TEST(SkillRecords, refuse_a_missing_frontmatter_member_or_an_unknown_source) {
  struct Row {
    const char* erase;
    const char* reason;
  };
  // Each row removes one key and expects the message to name it as JSON spells it: `updatedAt`,
  // not updated_at. Name and description are reported like the skill's own members, though they
  // live in Frontmatter.
  for (auto [erase, reason] : {Row{"id", "missing field `id`"}, Row{"name", "missing field `name`"},
                               Row{"description", "missing field `description`"},
                               Row{"scripts", "missing field `scripts`"}, Row{"updatedAt", "missing field `updatedAt`"}}) {
    // Built anew for each row, so that just one key is missing at a time.
    auto value = json::write(sample_skill());
    value.erase(erase);
    auto r = json::read<Skill>(value);
    ASSERT_FALSE(r) << erase;
    EXPECT_EQ(r.error().message, reason);
  }
  auto value = json::write(sample_skill());
  // An absent optional and an unknown key are both accepted, so the read below succeeds; the name
  // still comes from the top level.
  value.erase("license");
  value["frontmatter"] = {{"name", "x"}};  // a nested form is not the skill's own
  EXPECT_TRUE(json::read<Skill>(value));
  value["source"] = "zip";
  EXPECT_EQ(json::read<Skill>(value).error().message, "unknown variant `zip`, expected one of `upload`, `github`, `written`");
  // Puts back a known word, so that the number in "name" is the only thing left to refuse.
  value["source"] = "upload";
  value["name"] = 5;
  EXPECT_EQ(json::read<Skill>(value).error().message, "invalid type: integer `5`, expected a string");
}

}  // namespace
