/*
 * Checks the records that wrap a strategy document with its version data, for the organisation's
 * document and the member's. The schema tests pin what each template's instance looks like and
 * show that one schema name leads to a different document depending on the instance. The reading
 * test then runs a mixed table, in which each row brings the reader of its own type, over accepted
 * answers and refusals. The last test covers the separate route for a draft that may not exist,
 * where null is a valid answer.
 */
#include "core/strategy/versions.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/json/codec.hpp"
#include "core/strategy/reads.test.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
namespace versions = quorvel::core::strategy::versions;
using quorvel::core::strategy::member::MemberStrategy;
using quorvel::core::strategy::org::Strategy;
namespace reads = quorvel::core::strategy::reads;
using reads::read_both;
using versions::Draft;
using versions::History;
using versions::Version;
using versions::Versioned;

// The keys stand in the order Version writes them, so the same text serves as input and as
// expected output.
constexpr std::string_view version_3 = R"({"id":"v3","number":3,"savedBy":"u1","savedAt":1792000000000})";

// A schema with its definitions reduced to their names: the documents' own definitions are pinned
// by their families' goldens, and this shows which document each instance carries.
json::Value outline(json::Value schema) {
  json::Value names = json::Value::array();
  // Iterating `items()` gives references into `$defs`, so the names are copied out before it is
  // replaced.
  for (const auto& [name, def] : schema["$defs"].items()) names.push_back(name);
  // Must follow the loop: assigning earlier would destroy the object being walked. The parameter
  // is a copy, so the caller's schema keeps its definitions.
  schema["$defs"] = std::move(names);
  return schema;
}

TEST(StrategyVersions, pin_their_schemas) {
  json::Value schemas = json::Value::object();
  // The only one pinned whole; the others hold a strategy and go through `outline`.
  schemas["Version"] = json::schema_for<Version>();
  // The keys spell out the template argument because the two instances share the title "Versioned"
  // and could not be told apart by it.
  schemas["Versioned<Strategy>"] = outline(json::schema_for<Versioned<Strategy>>());
  schemas["Versioned<MemberStrategy>"] = outline(json::schema_for<Versioned<MemberStrategy>>());
  schemas["Draft<Strategy>"] = outline(json::schema_for<Draft<Strategy>>());
  schemas["Draft<MemberStrategy>"] = outline(json::schema_for<Draft<MemberStrategy>>());
  schemas["History<Strategy>"] = outline(json::schema_for<History<Strategy>>());
  schemas["History<MemberStrategy>"] = outline(json::schema_for<History<MemberStrategy>>());
  // Indented by two and ended with a newline; the comparison covers this layout as well as the
  // content.
  quorvel::testing::expect_golden("packages/core/golden/strategy.versions.schemas.json", schemas.dump(2) + "\n");
}

TEST(StrategyVersions, one_schema_name_holds_each_documents_own_definition) {
  auto org = json::schema_for<History<Strategy>>();
  auto own = json::schema_for<History<MemberStrategy>>();
  EXPECT_EQ(org["title"], "History");
  EXPECT_EQ(own["title"], "History");
  // These checks follow the references down: a history's items point to `Versioned`, whose
  // `strategy` points to the document. The two histories first differ at that last step,
  // `Strategy` in one and `MemberStrategy` in the other.
  EXPECT_EQ(org["properties"]["versions"]["items"]["$ref"], "#/$defs/Versioned");
  EXPECT_EQ(org["$defs"]["Versioned"]["properties"]["strategy"]["$ref"], "#/$defs/Strategy");
  EXPECT_EQ(own["$defs"]["Versioned"]["properties"]["strategy"]["$ref"], "#/$defs/MemberStrategy");
  // Each schema must also lack the other document, which shows that the shared names do not mix
  // the two.
  EXPECT_FALSE(org["$defs"].contains("MemberStrategy"));
  EXPECT_FALSE(own["$defs"].contains("Strategy"));
  // The document's definition is the one its own schema has.
  auto alone = json::schema_for<MemberStrategy>();
  // A schema on its own carries these three keys at its root, and the definition inside another
  // schema does not, so they are removed before the two are compared.
  for (const auto* root_only : {"$defs", "$schema", "title"}) alone.erase(root_only);
  EXPECT_EQ(json::schema_for<Draft<MemberStrategy>>()["$defs"]["MemberStrategy"], alone);
}

TEST(StrategyVersions, read_the_servers_answers_strictly) {
  // The expected texts are built from default documents, so a field added to a strategy does not
  // break the rows that only need an empty one.
  const auto org_empty = json::write_text(Strategy{});
  const auto own_empty = json::write_text(MemberStrategy{});
  // Copied into a std::string so that the `+` joins below compile.
  const std::string v3(version_3);
  // Fields here have no default, unlike those of a style, so a missing one is refused and `[]`
  // fails for lack of two elements. Optionals are the exception: `version`, `basedOn` and `next`
  // may be missing and are then written as null. Keys may come in any order and are written in
  // field order, as the row that starts with `version` shows. The accepted extremes are the
  // largest unsigned 32-bit and the smallest signed 64-bit number; `1.5e12` is whole but still
  // refused as floating point.
  const reads::MixedCase cases[] = {
      // Never saved: no version, given as null or left out.
      {read_both<Versioned<Strategy>>, R"({"strategy":{},"version":null})", R"({"strategy":)" + org_empty + R"(,"version":null})"},
      {read_both<Versioned<Strategy>>, R"({"strategy":{}})", R"({"strategy":)" + org_empty + R"(,"version":null})"},
      {read_both<Versioned<MemberStrategy>>, R"({"version":)" + v3 + R"(,"strategy":{}})",
       R"({"strategy":)" + own_empty + R"(,"version":)" + v3 + "}"},
      {read_both<Versioned<Strategy>>, R"({"version":null})", "missing field `strategy`"},
      {read_both<Versioned<Strategy>>, R"({"strategy":{},"basedOn":null})",
       "unknown field `basedOn`, expected `strategy` or `version`"},
      {read_both<Versioned<Strategy>>, R"({"strategy":{},"strategy":{}})", "duplicate field `strategy`"},
      {read_both<Versioned<Strategy>>, R"({"strategy":null})", "invalid type: null, expected struct Strategy"},
      {read_both<Versioned<Strategy>>, "[]", "invalid length 0, expected struct Versioned with 2 elements"},
      {read_both<Versioned<MemberStrategy>>, R"({"strategy":{"positioning":{}}})",
       "unknown field `positioning`, expected one of `role`, `expertise`, `facts`, `goals`, `orgPillars`, "
       "`pillars`, `voice`, `style`, `examples`, `instructions`"},
      // A version's four members, required, within their widths.
      {read_both<Version>, v3, v3},
      {read_both<Version>, R"({"id":"v","number":4294967295,"savedBy":"u","savedAt":-9223372036854775808})",
       R"({"id":"v","number":4294967295,"savedBy":"u","savedAt":-9223372036854775808})"},
      {read_both<Version>, R"({"id":"v","number":4294967296,"savedBy":"u","savedAt":0})",
       "invalid value: integer `4294967296`, expected u32"},
      {read_both<Version>, R"({"id":"v","number":-1,"savedBy":"u","savedAt":0})",
       "invalid value: integer `-1`, expected u32"},
      {read_both<Version>, R"({"id":"v","number":3,"savedBy":"u","savedAt":1.5e12})",
       "invalid type: floating point `1500000000000.0`, expected i64"},
      {read_both<Version>, R"({"id":"v","number":3.0,"savedBy":"u","savedAt":0})",
       "invalid type: floating point `3.0`, expected u32"},
      {read_both<Version>, R"({"id":"v","number":3,"savedAt":0})", "missing field `savedBy`"},
      {read_both<Version>, R"({"id":null,"number":3,"savedBy":"u","savedAt":0})", "invalid type: null, expected a string"},
      // A draft's base, none when missing or null.
      {read_both<Draft<Strategy>>, R"({"strategy":{},"updatedBy":"u2","updatedAt":1792000000001})",
       R"({"strategy":)" + org_empty + R"(,"basedOn":null,"updatedBy":"u2","updatedAt":1792000000001})"},
      {read_both<Draft<Strategy>>, R"({"strategy":{},"basedOn":null,"updatedBy":"u2","updatedAt":1})",
       R"({"strategy":)" + org_empty + R"(,"basedOn":null,"updatedBy":"u2","updatedAt":1})"},
      {read_both<Draft<MemberStrategy>>, R"({"strategy":{"role":"CEO"},"basedOn":"v3","updatedBy":"u2","updatedAt":1})",
       R"({"strategy":)" + json::write_text(MemberStrategy{.role = "CEO"}) +
           R"(,"basedOn":"v3","updatedBy":"u2","updatedAt":1})"},
      {read_both<Draft<Strategy>>, R"({"strategy":{},"updatedBy":"u2"})", "missing field `updatedAt`"},
      {read_both<Draft<Strategy>>, R"({"strategy":{},"updatedAt":1})", "missing field `updatedBy`"},
      {read_both<Draft<Strategy>>, R"({"strategy":{},"updatedBy":"u","updatedAt":1,"version":null})",
       "unknown field `version`, expected one of `strategy`, `basedOn`, `updatedBy`, `updatedAt`"},
      // A page: versions required, next none after the last page.
      {read_both<History<Strategy>>, R"({"versions":[]})", R"({"versions":[],"next":null})"},
      {read_both<History<Strategy>>, R"({"versions":[{"strategy":{},"version":)" + v3 + R"(}],"next":"c2"})",
       R"({"versions":[{"strategy":)" + org_empty + R"(,"version":)" + v3 + R"(}],"next":"c2"})"},
      {read_both<History<Strategy>>, R"({"next":null})", "missing field `versions`"},
      {read_both<History<MemberStrategy>>, R"({"versions":null})", "invalid type: null, expected a sequence"},
      {read_both<History<MemberStrategy>>, R"({"versions":[],"items":[]})",
       "unknown field `items`, expected `versions` or `next`"},
      {read_both<History<MemberStrategy>>, R"({"versions":[{"strategy":{},"version":{"id":"v"}}]})",
       "missing field `number`"},
  };
  // Takes no type argument, since each row names its reader.
  reads::expect_reads(cases);
}

TEST(StrategyVersions, read_no_draft_as_null) {
  // The spaces around `null` show that surrounding whitespace does not matter.
  auto none = json::read_any<std::optional<Draft<MemberStrategy>>>(std::string_view(" null "));
  // There are two layers to test: the outer result says whether reading worked, the inner optional
  // whether there is a draft. The assertion stops the test before a failed result is dereferenced.
  ASSERT_TRUE(none) << none.error().message;
  EXPECT_FALSE(*none);
  EXPECT_EQ(json::write_any_text(*none), "null");
  auto some = json::read_any<std::optional<Draft<Strategy>>>(
      std::string_view(R"({"strategy":{},"updatedBy":"u","updatedAt":2})"));
  // Both layers have to hold before the draft's members can be reached below.
  ASSERT_TRUE(some && *some);
  EXPECT_EQ((*some)->updated_at, 2);
  EXPECT_FALSE((*some)->based_on);
  // A malformed draft has to be an error, not an empty optional, or it would pass for no draft at
  // all.
  EXPECT_FALSE(json::read_any<std::optional<Draft<Strategy>>>(std::string_view("[1]")));
}

}  // namespace
