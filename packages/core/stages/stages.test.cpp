/*
 * Pins the JSON form of the stage records and of the ids: their schemas, their written text and
 * the exact messages for refused input. Golden files hold the whole schemas and sample records,
 * while the other tests spell out single cases. Two fixture types embed the real records, one as
 * ordinary fields and one as a variant payload, because a record's schema takes a different shape
 * in each place. A change to a field name, description or member order in a record is likely to
 * need the golden files changed too.
 */
#include <gtest/gtest.h>

#include <variant>

#include "core/json/codec.hpp"
#include "core/stages/ids.hpp"
#include "core/stages/reason.hpp"
#include "core/stages/rule.hpp"
#include "support/golden.hpp"

namespace fixture {

namespace json = quorvel::core::json;
using namespace quorvel::core::stages;

// Stand-ins for the holders of the rule and the reason, to show how the records sit in them.
struct Rule {
  // `warm` and `earlier` share a type on purpose, so that the schema test can see one definition
  // referred to twice.
  rule::WarmRule warm;
  rule::ColdRule cold;
  rule::WarmRule earlier;
  static constexpr auto describe() {
    return json::record<Rule>("", json::field<&Rule::warm>("warm"), json::field<&Rule::cold>("cold"),
                              json::field<&Rule::earlier>("earlier"));
  }
};
QV_JSON(Rule);

// An empty payload: in JSON this kind consists of its `rule` text alone.
struct Invited {
  static constexpr auto describe() { return json::record<Invited>("").closed(); }
};
// A cut-down Reason with two kinds, enough to show a payload with members beside one without.
struct Because : std::variant<reason::WindowCounts, Invited> {
  using variant::variant;
  static constexpr auto describe() {
    return json::tagged<Because>("rule", "", json::kind<reason::WindowCounts>("replied-and-returned"),
                                 json::kind<Invited>("invitation-pending"));
  }
};
QV_JSON(Because);

// The fixtures have no source file of their own, so both halves of the macro pair stand here.
QV_JSON_DEFINE(Rule)
QV_JSON_DEFINE(Because)

}  // namespace fixture

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::stages;

// Positional, so it depends on the order of the fields: the lead's 1 reply, 1 reaction and 0
// views, then the owner's 2 comments and 3 reactions, then `since`.
reason::WindowCounts sample_counts() { return {{1, 1, 0}, {2, 3}, 1792540800000}; }

// Compares complete dumps, indented by two and ended with a newline that is part of the expected
// text. Descriptions belong to the schemas, so rewording one shows up here as well.
TEST(StageRecords, pin_their_schemas_and_json) {
  json::Value schemas = json::Value::object();
  schemas["WarmRule"] = json::schema_for<rule::WarmRule>();
  schemas["ColdRule"] = json::schema_for<rule::ColdRule>();
  schemas["StageRule"] = json::schema_for<rule::StageRule>();
  schemas["LeadCounts"] = json::schema_for<reason::LeadCounts>();
  schemas["OwnerCounts"] = json::schema_for<reason::OwnerCounts>();
  schemas["WindowCounts"] = json::schema_for<reason::WindowCounts>();
  quorvel::testing::expect_golden("packages/core/golden/stages.schemas.json", schemas.dump(2) + "\n");
  json::Value records = json::Value::object();
  records["WarmRule"] = json::write(rule::WarmRule{30, 2, 3});
  records["ColdRule"] = json::write(rule::ColdRule{5, 45});
  records["StageRule"] = json::write(rule::StageRule::DEFAULT);
  records["WindowCounts"] = json::write(sample_counts());
  quorvel::testing::expect_golden("packages/core/golden/stages.records.json", records.dump(2) + "\n");
}

// The rows cover a missing member, an extra one, and both edges of u32: -1 and 4294967296 lie one
// step outside, 4294967295 is the largest accepted. The last row also has zeros, which shows that
// reading puts no lower limit on the thresholds.
TEST(StageRecords, refuse_a_missing_or_unlisted_member_and_counts_out_of_range) {
  struct Row {
    const char* text;
    const char* reason;
  };
  for (auto [text, reason] : {
           Row{R"({"windowDays": 30, "comments": 3})", "missing field `signals`"},
           Row{R"({"windowDays": 30, "signals": 2, "comments": 3, "window": 7})",
               "unknown field `window`, expected one of `windowDays`, `signals`, `comments`"},
           Row{R"({"windowDays": -1, "signals": 2, "comments": 3})", "invalid value: integer `-1`, expected u32"},
           Row{R"({"windowDays": 4294967296, "signals": 2, "comments": 3})",
               "invalid value: integer `4294967296`, expected u32"},
           Row{R"({"windowDays": 4294967295, "signals": 0, "comments": 0})", "ok"},
       }) {
    // Success is turned into the text "ok" so that one comparison serves both outcomes. The left
    // side is a std::string, which makes EXPECT_EQ compare characters; two plain char pointers
    // would be compared by address.
    auto r = json::read<rule::WarmRule>(std::string_view(text));
    EXPECT_EQ(r ? std::string("ok") : r.error().message, reason) << text;
  }
  // The JSON name is `silenceDays`; the C++ field name is refused like any other unknown member.
  // With two names to offer, the message says "or" instead of "one of".
  EXPECT_EQ(json::read<rule::ColdRule>(R"({"comments": 5, "silence_days": 45})").error().message,
            "unknown field `silence_days`, expected `comments` or `silenceDays`");
  // -86400000 ms is 24 * 60 * 60 * 1000 before the start of 1970, so `since` has to be read as
  // signed.
  auto before_1970 = json::read<reason::WindowCounts>(
      R"({"lead": {"replies": 0, "reactions": 0, "views": 0}, "owner": {"comments": 0, "reactions": 0}, "since": -86400000})");
  ASSERT_TRUE(before_1970) << before_1970.error().message;
  EXPECT_EQ(before_1970->since, -86400000);
}

// Three properties yield two definitions, since `warm` and `earlier` point to the same one. They
// compare equal only because neither field has a description, which would otherwise stand beside
// its `$ref`.
TEST(StageRecords, define_a_rule_used_twice_once) {
  auto schema = json::schema_for<fixture::Rule>();
  EXPECT_EQ(schema["$defs"].size(), 2u);
  EXPECT_EQ(schema["properties"]["warm"], schema["properties"]["earlier"]);
  EXPECT_EQ(schema["properties"]["warm"]["$ref"], "#/$defs/WarmRule");
  // `title` and `$schema` appear only at the root of a schema, so they are taken off before
  // comparing with the nested definition.
  auto alone = json::schema_for<rule::WarmRule>();
  alone.erase("title");
  alone.erase("$schema");
  EXPECT_EQ(schema["$defs"]["WarmRule"], alone);
}

// The members of the payload follow `rule` in the same object, and reading that text back restores
// them.
TEST(StageRecords, carry_window_counts_inline_beside_the_rule) {
  fixture::Because because{std::in_place_index<0>, sample_counts()};
  EXPECT_EQ(json::write_text(because),
            R"({"rule":"replied-and-returned","lead":{"replies":1,"reactions":1,"views":0},)"
            R"("owner":{"comments":2,"reactions":3},"since":1792540800000})");
  auto back = json::read<fixture::Because>(json::write_text(because));
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(std::get<0>(*back).owner.reactions, 3u);
  // The unknown `counts` is what gets reported, although `lead` is empty and `owner` and `since`
  // are absent too. The list of expected names leaves out `rule`, which is not a field of the
  // payload.
  EXPECT_EQ(json::read<fixture::Because>(R"({"rule": "replied-and-returned", "counts": 1, "lead": {}})").error().message,
            "unknown field `counts`, expected one of `lead`, `owner`, `since`");

  // As a payload, WindowCounts is written out inside its `oneOf` entry and gets no definition,
  // whereas LeadCounts, an ordinary field within it, keeps one.
  auto schema = json::schema_for<fixture::Because>();
  EXPECT_FALSE(schema["$defs"].contains("WindowCounts"));
  EXPECT_TRUE(schema["$defs"].contains("LeadCounts"));
  const auto& inline_form = schema["oneOf"][0];
  EXPECT_EQ(inline_form["required"], json::Value::parse(R"(["rule", "lead", "owner", "since"])"));
  EXPECT_EQ(inline_form["properties"]["lead"],
            json::Value::parse(R"({"$ref": "#/$defs/LeadCounts", "description": "What the lead did toward the owner: its signals."})"));
}

// The texts are JSON, so the quoted "42" is a string and accepted, while the bare 42 is a number
// and refused, not converted. Both id types run through the same rows and must give the same
// messages.
TEST(StageIds, take_any_text_but_an_empty_one) {
  struct Row {
    const char* text;
    const char* outcome;
  };
  for (auto [text, outcome] : {
           Row{R"("42")", "42"},
           Row{R"("a/b c")", "a/b c"},
           Row{R"("")", "an id is never empty"},
           Row{"42", "invalid type: integer `42`, expected a string"},
           Row{"null", "invalid type: null, expected a string"},
       }) {
    auto lead = json::read_any<quorvel::core::ids::LeadId>(std::string_view(text));
    EXPECT_EQ(lead ? lead->str() : lead.error().message, outcome) << text;
    auto visit = json::read_any<quorvel::core::ids::VisitId>(std::string_view(text));
    EXPECT_EQ(visit ? visit->str() : visit.error().message, outcome) << text;
  }
  EXPECT_EQ(json::write_any_text(quorvel::core::ids::UserId("u-1")), R"("u-1")");
}

// One context collects definitions across the three calls. LeadId is met twice, inside the vector
// and alone, yet is defined once; the `minLength` of 1 is the schema's form of refusing an empty
// id.
TEST(StageIds, are_defined_once_under_their_full_paths) {
  json::SchemaContext context;
  auto lead = json::Codec<std::vector<quorvel::core::ids::LeadId>>::schema(context, false);
  json::Codec<quorvel::core::ids::UserId>::schema(context, false);
  json::Codec<quorvel::core::ids::LeadId>::schema(context, false);
  EXPECT_EQ(lead, json::Value::parse(R"({"type": "array", "items": {"$ref": "#/$defs/quorvel_core::ids::LeadId"}})"));
  EXPECT_EQ(context.take_defs(), json::Value::parse(R"({
    "quorvel_core::ids::LeadId": {"type": "string", "minLength": 1},
    "quorvel_core::ids::UserId": {"type": "string", "minLength": 1}})"));
}

}  // namespace
