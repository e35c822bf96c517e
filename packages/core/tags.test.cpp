/*
 * Tests the checks on new tags, the records in which the server sends tags, and the order of
 * ranked tags. One table runs the activity check and the lead check side by side, since both share
 * the name rules and differ only in the sentence about the description. The record tests then show
 * where reading is lenient, as with unknown keys, and where it is strict, as with types, repeated
 * keys and missing ones.
 */
#include "core/tags.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/json/codec.hpp"
#include "core/tagging.hpp"
#include "support/golden.hpp"

namespace {

using quorvel::core::tagging::Subject;

// Takes a result without a value and turns success into "ok", so that a row can state either
// outcome as text.
std::string said(quorvel::core::Result<void> r) { return r ? "ok" : r.error().message; }

TEST(TagChecks, test_the_name_then_the_description) {
  const std::string forty(40, 'x');
  // Each "é" is two bytes in UTF-8, so this text has 40 characters but 80 bytes. It would fail if
  // the limit were measured in bytes.
  const std::string forty_accented = [] {
    std::string s;
    for (int i = 0; i < 40; ++i) s += "é";
    return s;
  }();
  // The last two members are the outcomes expected of check_new and of check_tag for a lead.
  struct Case {
    std::string name;
    std::string description;
    const char* activity;
    const char* lead;
  };
  const char* long_name = "a tag's name is at most 40 characters; say more in its description";
  // Forty characters pass and forty-one don't, and blanks around the name, the wide U+3000 among
  // them, don't count towards the limit. The row with both texts empty shows that the name is
  // checked before the description.
  for (const auto& c : std::initializer_list<Case>{
           {"Hiring", "Posts about hiring", "ok", "ok"},
           {forty, "d", "ok", "ok"},
           {forty_accented, "d", "ok", "ok"},
           {"  " + forty + "\u3000", "d", "ok", "ok"},
           {forty + "x", "d", long_name, long_name},
           {"", "d", "a tag needs a name", "a tag needs a name"},
           {" \t\u00a0", "d", "a tag needs a name", "a tag needs a name"},
           {"", "", "a tag needs a name", "a tag needs a name"},
           {"Hiring", "  \n", "a tag needs a description: what an activity must be about to get it",
            "a tag needs a description: what a lead must be to get it"},
       }) {
    EXPECT_EQ(said(quorvel::core::tags::check_new(c.name, c.description)), c.activity) << c.name;
    EXPECT_EQ(said(quorvel::core::tagging::check_tag(Subject::lead, c.name, c.description)), c.lead) << c.name;
  }
  // The name is valid here, so the sentence can only come from the description, and it must speak
  // of a company.
  EXPECT_EQ(said(quorvel::core::tagging::check_tag(Subject::company, "Agencies", "")),
            "a tag needs a description: what a company must be to get it");
}

TEST(TagSubjects, read_their_two_words_exactly) {
  namespace json = quorvel::core::json;
  EXPECT_EQ(json::read_any<Subject>(std::string_view(R"("company")")).value(), Subject::company);
  // Words are matched with their case, unlike tag names, so a capital letter makes the word
  // unknown.
  EXPECT_EQ(json::read_any<Subject>(std::string_view(R"("Lead")")).error().message,
            "unknown variant `Lead`, expected `lead` or `company`");
}

}  // namespace

namespace tag_records {

namespace json = quorvel::core::json;
using quorvel::core::tagging::SubjectTag;
using quorvel::core::tagging::SubjectTags;
using quorvel::core::tags::Tag;
using quorvel::core::tags::Tags;

// All four records go into one golden file, each under its own name.
TEST(TagRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["Tag"] = json::schema_for<Tag>();
  all["Tags"] = json::schema_for<Tags>();
  all["SubjectTag"] = json::schema_for<SubjectTag>();
  all["SubjectTags"] = json::schema_for<SubjectTags>();
  quorvel::testing::expect_golden("packages/core/golden/tags.schemas.json", all.dump(2) + "\n");
}

TEST(TagRecords, read_answers_leniently_within_their_types) {
  struct Case {
    const char* text;
    bool reads;
    const char* written;  // the first tag as the page gets it, when it reads
  };
  // What both of the first two rows must write: a priority left out and one given as null read
  // alike, and null is written for either.
  const char* unranked = R"({"id":"t1","name":"Job post","description":"Hiring","priority":null,"createdAt":5})";
  // The priority is an unsigned 32-bit number, so 4294967295 reads and 4294967296 doesn't, while
  // createdAt may be negative. Unknown keys are skipped both in the envelope and in a tag. The row
  // with "tag" fails because the required "tags" is then missing.
  for (const auto& c : std::initializer_list<Case>{
           {R"({"tags":[{"id":"t1","name":"Job post","description":"Hiring","createdAt":5}]})", true, unranked},
           {R"({"tags":[{"id":"t1","name":"Job post","description":"Hiring","priority":null,"createdAt":5,"x":[1]}],"more":1})",
            true, unranked},
           {R"({"tags":[{"id":"t1","name":"Job post","description":"Hiring","priority":4294967295,"createdAt":-5}]})", true,
            R"({"id":"t1","name":"Job post","description":"Hiring","priority":4294967295,"createdAt":-5})"},
           {R"({"tags":[{"id":"t1","name":"J","description":"H","priority":4294967296,"createdAt":5}]})", false, ""},
           {R"({"tags":[{"id":"t1","name":"J","description":"H","priority":-1,"createdAt":5}]})", false, ""},
           {R"({"tags":[{"id":"t1","name":"J","description":"H","priority":1.5,"createdAt":5}]})", false, ""},
           {R"({"tags":[{"id":"t1","name":"J","description":"H","createdAt":"5"}]})", false, ""},
           {R"({"tags":[{"id":"t1","name":"J","description":"H"}]})", false, ""},
           {R"({"tags":[{"id":"t1","id":"t2","name":"J","description":"H","createdAt":5}]})", false, ""},
           {R"({"tags":[]})", true, nullptr},
           {R"({"tag":[]})", false, ""},
           {R"({"tags":[],"tags":[]})", false, ""},
       }) {
    auto read = json::read<Tags>(std::string_view(c.text));
    ASSERT_EQ(read.ok(), c.reads) << c.text;
    // A failed read holds no value to compare, so the row ends here.
    if (!c.reads) continue;
    // A null `written` marks the row with an empty list, which has no first tag to take.
    if (c.written)
      EXPECT_EQ(json::write_text(read.value().tags.at(0)), c.written) << c.text;
    else
      EXPECT_EQ(json::write_any_text(read.value().tags), "[]");
  }
}

TEST(TagRecords, read_subject_tags_with_every_key_required) {
  const std::string whole =
      R"({"id":"s1","name":"Decision maker","description":"Signs off","createdBy":"u1","createdAt":1,"updatedAt":2})";
  // Cuts the closing brace off the tag and puts an unknown key "x" before a new one. The tag must
  // still read, and must be written back without "x".
  auto read = json::read<SubjectTags>(std::string_view(R"({"tags":[)" + whole.substr(0, whole.size() - 1) + R"(,"x":0}]})"));
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(json::write_text(read.value().tags.at(0)), whole);
  // Each piece includes one comma, after it for the first two and before it for the last key, so
  // that removing it leaves valid JSON. The read then fails for the missing key and not for broken
  // syntax.
  for (const char* key : {"\"id\":\"s1\",", "\"createdBy\":\"u1\",", ",\"updatedAt\":2"}) {
    std::string without = whole;
    without.erase(without.find(key), std::string_view(key).size());
    EXPECT_FALSE(json::read<SubjectTag>(std::string_view(without)).ok()) << without;
  }
}

TEST(TagRanks, order_the_ranked_ids_by_rank_and_keep_ties_in_order) {
  // Uses the id as the name too, as ranking looks only at the rank and the id.
  auto tag = [](const char* id, std::optional<std::uint32_t> rank) { return Tag{id, id, "d", rank, 0}; };
  const std::vector<Tag> tags{tag("a", 7), tag("b", std::nullopt), tag("c", 0), tag("d", 7), tag("e", 3)};
  // "c" has rank 0 and comes first, then "e" with 3. "a" and "d" share 7 and keep their order, and
  // the unranked "b" is left out.
  EXPECT_EQ(quorvel::core::tags::ranked_ids(tags), (std::vector<std::string>{"c", "e", "a", "d"}));
  EXPECT_TRUE(quorvel::core::tags::ranked_ids({tag("x", std::nullopt)}).empty());
}

}  // namespace tag_records
