/*
 * Checks how a member's strategy is read from JSON and written back. Most cases go through
 * read_both, which gives either the value written out again or the error message, so one string
 * comparison covers success and failure alike. A shared sample feeds the golden records and the
 * round trip. The remaining tests cover the array form, values beyond the stated limits, and the
 * schema. Error texts are compared word for word, field lists included, so renaming, adding or
 * reordering a field changes expectations here as well as the golden files.
 */
#include "core/strategy/member.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/json/codec.hpp"
#include "core/strategy/reads.test.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
namespace member = quorvel::core::strategy::member;
using member::Aim;
using member::Fact;
using member::MemberStrategy;
using member::Pick;
namespace reads = quorvel::core::strategy::reads;
using reads::read_both;

// The values are chosen for their edges: a source given and one left out, a goal listed twice, a
// pillar id that does not exist, and the largest share a u8 holds. All must survive unchanged. The
// golden records file contains this sample, so a change here changes that file.
MemberStrategy sample_member() {
  MemberStrategy m;
  m.role = "Head of Payroll Compliance";
  m.expertise = {"Egyptian labour law", "social insurance"};
  m.facts = {{"12 years at a Big Four firm, in Cairo", "files/cv.pdf"}, {"speaks at PayrollConf", {}}};
  m.goals = {Aim::thought_leadership, Aim::hiring, Aim::hiring};
  m.org_pillars = {{"fear", 70}, {"nobody-has-this", 255}, {"open", {}}};
  // Filled by position, so these values depend on the order of Example's fields.
  m.examples = {{{}, "Fines are a choice.", quorvel::core::strategy::examples::Verdict::good, "fear", "One fine."}};
  // Set but empty, which must stay apart from unset: it is written as "" and not as null.
  m.instructions = "";
  return m;
}

TEST(MemberStrategy, pins_its_schema_and_records) {
  quorvel::testing::expect_golden("packages/core/golden/strategy.member.schemas.json",
                                  json::schema_for<MemberStrategy>().dump(2) + "\n");
  json::Value records = json::Value::object();
  // The empty record pins what each field defaults to, and the sample pins how filled ones look.
  records["empty"] = json::write(MemberStrategy{});
  records["sample"] = json::write(sample_member());
  quorvel::testing::expect_golden("packages/core/golden/strategy.member.records.json", records.dump(2) + "\n");
}

TEST(MemberStrategy, reads_back_what_it_writes) {
  auto text = json::write_text(sample_member());
  EXPECT_EQ(read_both<MemberStrategy>(text), text);
  // Writing straight to text and writing to a Value that is then dumped must agree to the byte.
  EXPECT_EQ(json::write(sample_member()).dump(), text);
  // Comparing the structs catches what the text comparison cannot: a field that is never written
  // would be missing from both texts and they would still match.
  EXPECT_EQ(json::read<MemberStrategy>(text).value(), sample_member());
}

TEST(MemberStrategy, writes_its_empty_parts_with_all_their_keys) {
  EXPECT_EQ(json::write_text(Fact{}), R"({"text":"","source":null})");
  EXPECT_EQ(json::write_text(Pick{}), R"({"id":"","share":null})");
  auto empty = json::write(MemberStrategy{});
  // One key for each field of MemberStrategy. Empty fields are written out, not skipped, so a new
  // field raises this number.
  EXPECT_EQ(empty.size(), 10u);
  EXPECT_EQ(empty["role"], nullptr);
  EXPECT_EQ(empty["instructions"], nullptr);
  // A nested record is never null; it is written as its own full empty form.
  EXPECT_EQ(empty["voice"], json::write(quorvel::core::strategy::voice::Voice{}));
  EXPECT_EQ(empty["style"], json::write(quorvel::core::strategy::style::Style{}));
}

TEST(MemberStrategy, reads_its_parts_by_the_document_rules) {
  // Each row names the reader for its type, the input, and either the rewritten JSON or the error.
  // Shares show the edges: 0 and 255 are kept, 256 and -1 are out of range, and 50.0 and 5e1 are
  // refused because they are written as floating point, even though both are whole. A repeated key
  // is an error even when both values are the same.
  const reads::MixedCase cases[] = {
      // Facts and picks, by key and as arrays.
      {read_both<Fact>, R"({"source":"files/cv.pdf"})", R"({"text":"","source":"files/cv.pdf"})"},
      {read_both<Fact>, R"(["12 years in Cairo"])", R"({"text":"12 years in Cairo","source":null})"},
      {read_both<Fact>, R"({"text":"x","at":"y"})", "unknown field `at`, expected `text` or `source`"},
      {read_both<Fact>, R"(["a","b","c"])", "invalid length 3, expected fewer elements in array"},
      {read_both<Pick>, R"({"id":"fear"})", R"({"id":"fear","share":null})"},
      {read_both<Pick>, R"(["fear",50])", R"({"id":"fear","share":50})"},
      {read_both<Pick>, R"({"share":0})", R"({"id":"","share":0})"},
      {read_both<Pick>, R"({"share":255})", R"({"id":"","share":255})"},
      {read_both<Pick>, R"({"share":256})", "invalid value: integer `256`, expected u8"},
      {read_both<Pick>, R"({"share":-1})", "invalid value: integer `-1`, expected u8"},
      {read_both<Pick>, R"({"share":50.5})", "invalid type: floating point `50.5`, expected u8"},
      {read_both<Pick>, R"({"share":50.0})", "invalid type: floating point `50.0`, expected u8"},
      {read_both<Pick>, R"({"share":5e1})", "invalid type: floating point `50.0`, expected u8"},
      {read_both<Pick>, R"({"share":"50"})", R"(invalid type: string "50", expected u8)"},
      {read_both<Pick>, R"({"id":null})", "invalid type: null, expected a string"},
      {read_both<Pick>, R"({"pillar":"fear"})", "unknown field `pillar`, expected `id` or `share`"},
      // Goals: the four words exactly.
      {read_both<MemberStrategy>, R"({"goals":["Hiring"]})",
       "unknown variant `Hiring`, expected one of `thought-leadership`, `hiring`, `sales`, `community`"},
      {read_both<MemberStrategy>, R"({"goals":[""]})",
       "unknown variant ``, expected one of `thought-leadership`, `hiring`, `sales`, `community`"},
      {read_both<MemberStrategy>, R"({"goals":["thought_leadership"]})",
       "unknown variant `thought_leadership`, expected one of `thought-leadership`, `hiring`, `sales`, `community`"},
      {read_both<MemberStrategy>, R"({"goals":[1]})", "invalid type: integer `1`, expected a string"},
      // Null only for the two optional texts; the lists and records refuse it.
      {read_both<MemberStrategy>, R"({"facts":null})", "invalid type: null, expected a sequence"},
      {read_both<MemberStrategy>, R"({"goals":null})", "invalid type: null, expected a sequence"},
      {read_both<MemberStrategy>, R"({"voice":null})", "invalid type: null, expected struct Voice"},
      {read_both<MemberStrategy>, R"({"style":null})", "invalid type: null, expected struct Style"},
      {read_both<MemberStrategy>, R"({"facts":[{"text":"x"},null]})", "invalid type: null, expected struct Fact"},
      {read_both<MemberStrategy>, R"({"orgPillars":[7]})", "invalid type: integer `7`, expected struct Pick"},
      {read_both<MemberStrategy>, "null", "invalid type: null, expected struct MemberStrategy"},
      {read_both<MemberStrategy>, R"("CEO")", R"(invalid type: string "CEO", expected struct MemberStrategy)"},
      // Keys compared exactly, and given once.
      {read_both<MemberStrategy>, R"({"Role":"CEO"})",
       "unknown field `Role`, expected one of `role`, `expertise`, `facts`, `goals`, `orgPillars`, `pillars`, "
       "`voice`, `style`, `examples`, `instructions`"},
      {read_both<MemberStrategy>, R"({"positioning":{}})",
       "unknown field `positioning`, expected one of `role`, `expertise`, `facts`, `goals`, `orgPillars`, "
       "`pillars`, `voice`, `style`, `examples`, `instructions`"},
      {read_both<MemberStrategy>, R"({"role":"CEO","role":"CEO"})", "duplicate field `role`"},
      {read_both<MemberStrategy>, R"({"orgPillars":[{"id":"a","share":1,"id":"a"}]})", "duplicate field `id`"},
  };
  reads::expect_reads(cases);
}

TEST(MemberStrategy, reads_the_object_and_array_forms_field_by_field) {
  auto empty = json::write_text(MemberStrategy{});
  EXPECT_EQ(read_both<MemberStrategy>("{}"), empty);
  EXPECT_EQ(read_both<MemberStrategy>("[]"), empty);
  // For an optional field, an explicit null and a missing key come to the same thing.
  EXPECT_EQ(read_both<MemberStrategy>(R"({"role":null})"), empty);

  // An array may be shorter than the list of fields. The values fill fields from the front, so
  // "CEO" is the role and the other nine take their defaults.
  auto role_only = json::read<MemberStrategy>(R"(["CEO"])");
  // ASSERT stops the test before the value is dereferenced. The streamed message is built only on
  // failure, when there is an error to read.
  ASSERT_TRUE(role_only) << role_only.error().message;
  EXPECT_EQ(role_only->role, "CEO");
  EXPECT_EQ(json::write_text(*role_only), json::write_text(MemberStrategy{.role = "CEO"}));

  // An empty role is a role, written as an empty string rather than null.
  auto blank = json::read<MemberStrategy>(R"({"role":""})");
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->role, "");
  EXPECT_EQ(json::write(*blank)["role"], "");

  // Values go to fields in the order describe() lists them, and nested records may be arrays as
  // well: ["fear",50] is a Pick. A field inserted in the middle would therefore shift every value
  // after it.
  auto all_ten = json::read<MemberStrategy>(
      R"(["CEO",["law"],[["a fact"]],["sales"],[["fear",50]],[],{},{},[],"Write as me."])");
  ASSERT_TRUE(all_ten) << all_ten.error().message;
  // Designated initialisers have to follow declaration order. The fields not named here keep their
  // defaults, which is what the empty entries in the array should read as.
  MemberStrategy expected{.role = "CEO",
                          .expertise = {"law"},
                          .facts = {{"a fact", {}}},
                          .goals = {Aim::sales},
                          .org_pillars = {{"fear", 50}},
                          .instructions = "Write as me."};
  EXPECT_EQ(*all_ten, expected);
  // The eleventh value has no field to go to, and the whole array is refused instead of the extra
  // being dropped.
  EXPECT_EQ(read_both<MemberStrategy>(R"(["CEO",[],[],[],[],[],{},{},[],null,"eleventh"])"),
            "invalid length 11, expected fewer elements in array");
}

TEST(MemberStrategy, keeps_what_breaks_its_stated_limits) {
  // 21 facts, 6 areas of expertise, shares past 100 and picks of pillars nobody has: all guidance.
  MemberStrategy m;
  m.expertise.assign(6, "payroll");
  m.facts.assign(21, Fact{"a fact", {}});
  // Each share fits its type by itself. Together they make 180 percent, and no check looks at the
  // sum.
  m.org_pillars = {{"fear", 90}, {"missing", 90}};
  auto text = json::write_text(m);
  // Getting the same text back shows that nothing was cut to the limit, capped or reported.
  EXPECT_EQ(read_both<MemberStrategy>(text), text);
}

TEST(MemberStrategy, schema_names_the_aim_by_its_path_and_requires_nothing) {
  auto schema = json::schema_for<MemberStrategy>();
  reads::expect_defaults_everywhere(schema, {{"Example", {"verdict", "why"}}});
  // The reference and the key looked up on the next line must be the same string. Aim is filed
  // under its full path, while Pick below has its short name.
  EXPECT_EQ(schema["properties"]["goals"]["items"]["$ref"], "#/$defs/quorvel_core::strategy::member::Aim");
  EXPECT_EQ(schema["$defs"]["quorvel_core::strategy::member::Aim"],
            json::Value::parse(R"({"type":"string","enum":["thought-leadership","hiring","sales","community"]})"));
  // The bounds come from the u8 and not from the meaning of a percentage, so the maximum is 255.
  // Being optional adds null to the type and makes it the default.
  EXPECT_EQ(schema["$defs"]["Pick"]["properties"]["share"],
            json::Value::parse(
                R"({"type":["integer","null"],"format":"uint8","minimum":0,"maximum":255,"default":null})"));
  EXPECT_EQ(schema["properties"]["style"]["default"], json::write(quorvel::core::strategy::style::Style{}));
}

}  // namespace
