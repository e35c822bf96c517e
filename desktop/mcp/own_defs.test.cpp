/*
 * Checks the shortening of answer schemas twice: on a small made-up listing, where the untouched
 * parts must equal a copy taken before, and on the extension's real listing against the same tools
 * with whole schemas. Shortening renames definitions, so the second test can't compare text:
 * `without_inner_descriptions` builds what is expected, and `same` walks both schemas together,
 * resolving references through `follow`. `whole_in_itself` checks apart that no reference leads
 * out of its own schema. The last step holds the size of the listing's text under a limit.
 */
#include "mcp/own_defs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/short_defs.hpp"
#include "mcp/requests.hpp"
#include "mcp/router.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;

// An empty `output` makes a tool with no answer schema. Each tool gets the same input schema with
// a described definition, so shortening that strayed into input schemas would show as a
// difference.
Json tool(std::string name, std::string output) {
  Json t = Json::object();
  t["name"] = std::move(name);
  t["inputSchema"] = Json::parse(R"({"type":"object","$defs":{"x::X":{"type":"string","description":"kept"}}})");
  if (!output.empty()) t["outputSchema"] = Json::parse(output);
  return t;
}

TEST(AnswerSchemasShort, writes_each_answer_schema_short_and_leaves_the_rest_of_the_listing_as_it_was) {
  const std::string answer =
      R"({"type":"object","description":"the answer","properties":{"x":{"$ref":"#/$defs/x::X"}},)"
      R"("$defs":{"x::X":{"type":"object","description":"an X"}}})";
  Json tools = Json::array({
      tool("a_pictures", ""),
      tool("b", R"({"type":"object","properties":{"n":{"type":"integer","description":"kept at the top"}}})"),
      tool("c", answer),
  });
  // Copied first because the call below changes `tools` in place.
  const Json before = tools;
  write_answer_schemas_short(tools);

  EXPECT_EQ(tools[0], before[0]);
  EXPECT_EQ(tools[1], before[1]);
  // The input schema, which the assistant reads, keeps its definitions and their descriptions.
  EXPECT_EQ(tools[2]["inputSchema"], before[2]["inputSchema"]);
  // The expected schema comes from calling `write_defs_short` on the same text, so this pins what
  // the listing's function adds to it: which schemas it is applied to.
  Json shortened = Json::parse(answer);
  core::json::write_defs_short(shortened);
  EXPECT_EQ(tools[2]["outputSchema"], shortened);
  // Pins the form itself: `x::X` is now `a`, and its description "an X" is gone.
  EXPECT_EQ(tools[2]["outputSchema"]["$defs"].dump(), R"({"a":{"type":"object"}})");
}

// A reference followed within its own document.
const Json* follow(const std::string& ref, const Json& document) {
  // What follows the prefix is looked up as one key, as written: `#/$defs/a` looks for `a`. A
  // reference of another form gives null, as does a missing definition.
  constexpr std::string_view local = "#/$defs/";
  if (!ref.starts_with(local)) return nullptr;
  auto defs = document.find("$defs");
  if (defs == document.end()) return nullptr;
  auto found = defs->find(ref.substr(local.size()));
  // The pointer leads into `document`, which must outlive it unchanged; `same` also uses these
  // addresses to tell definitions apart.
  return found == defs->end() ? nullptr : &*found;
}

// The same schema with no description inside its definitions, as the short form writes it.
Json without_inner_descriptions(const Json& schema, bool inside) {
  if (schema.is_array()) {
    Json out = Json::array();
    for (const auto& item : schema) out.push_back(without_inner_descriptions(item, inside));
    return out;
  }
  if (!schema.is_object()) return schema;
  Json out = Json::object();
  for (const auto& [key, value] : schema.items()) {
    // A property that happens to be called `description` is not lost here: names under
    // `properties` are walked in their own loop below, which keeps each one.
    if (inside && key == "description" && value.is_string()) continue;
    // The values of these keywords are data, not schemas, so they are copied whole, with any
    // `description` they hold.
    if (key == "const" || key == "enum" || key == "default" || key == "examples") {
      out[key] = value;
    } else if (key == "properties" || key == "$defs") {
      Json named = Json::object();
      // From `$defs` down everything counts as inside; `properties` only passes on where it
      // already was, so descriptions of top-level properties stay.
      for (const auto& [name, body] : value.items()) named[name] = without_inner_descriptions(body, inside || key == "$defs");
      out[key] = std::move(named);
    } else {
      out[key] = without_inner_descriptions(value, inside);
    }
  }
  return out;
}

// Whether two schemas say the same, each reference followed to what it names in its own document.
bool same(const Json& a, const Json& a_doc, const Json& b, const Json& b_doc,
          std::set<std::pair<const Json*, const Json*>>& assumed) {
  // A reference matches only another reference: a definition written out in place of one counts as
  // a difference, even when it says the same.
  if (a.is_object() && b.is_object() && (a.contains("$ref") || b.contains("$ref"))) {
    if (!a.contains("$ref") || !b.contains("$ref")) return false;
    const Json* to_a = follow(a["$ref"].get<std::string>(), a_doc);
    const Json* to_b = follow(b["$ref"].get<std::string>(), b_doc);
    if (!to_a || !to_b) return false;
    // The names differ by design (`x::X` against `a`), so `$ref` is taken out and the keywords
    // beside it are compared alone. `assumed` holds addresses in the documents, not in these
    // copies, so its pairs outlive them.
    Json rest_a = a, rest_b = b;
    rest_a.erase("$ref");
    rest_b.erase("$ref");
    if (!same(rest_a, a_doc, rest_b, b_doc, assumed)) return false;
    // A definition that refers to itself is the same when it is the same on the way down.
    if (!assumed.emplace(to_a, to_b).second) return true;
    // The pair is recorded before the descent, or a self-referring definition would recurse
    // without end. Taking a recorded pair as the same is sound because one difference anywhere
    // makes the whole answer false.
    return same(*to_a, a_doc, *to_b, b_doc, assumed);
  }
  // With equal sizes, finding each key of `a` in `b` is enough to show that neither has a key
  // more. The order of keys doesn't count; that of array items does.
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_object()) {
    for (const auto& [key, value] : a.items())
      if (!b.contains(key) || !same(value, a_doc, b[key], b_doc, assumed)) return false;
    return true;
  }
  if (a.is_array()) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!same(a[i], a_doc, b[i], b_doc, assumed)) return false;
    return true;
  }
  return a == b;
}

// Every reference of a schema names a definition of its own document.
bool whole_in_itself(const Json& schema, const Json& document) {
  if (schema.is_array())
    return std::ranges::all_of(schema, [&](const Json& item) { return whole_in_itself(item, document); });
  if (!schema.is_object()) return true;
  // References are checked but not followed, so definitions that refer to each other can't make
  // this loop. The walk enters `$defs` too, and so covers definitions that nothing refers to.
  if (auto ref = schema.find("$ref"); ref != schema.end() && !follow(ref->get<std::string>(), document)) return false;
  for (const auto& [key, value] : schema.items())
    if (key != "const" && key != "enum" && key != "default" && !whole_in_itself(value, document)) return false;
  return true;
}

TEST(AnswerSchemasShort, the_extensions_listing_says_what_each_whole_schema_says_each_in_itself_and_fits_chrome) {
  // The merged router's listing serves as the whole form, and the router's own as the short one
  // under test.
  const Json whole = list_tools(Router::merge({extension_router()}))["tools"];
  const Json listed = list_tools(extension_router())["tools"];
  // Asserted, not just expected, since the loop indexes both arrays by the same `i`. The assertion
  // on `outputSchema` below likewise guards the reads after it.
  ASSERT_EQ(listed.size(), whole.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    SCOPED_TRACE(whole[i]["name"].get<std::string>());
    EXPECT_EQ(listed[i]["name"], whole[i]["name"]);
    EXPECT_EQ(listed[i]["description"], whole[i]["description"]);
    EXPECT_EQ(listed[i]["inputSchema"], whole[i]["inputSchema"]);
    ASSERT_EQ(listed[i].contains("outputSchema"), whole[i].contains("outputSchema"));
    if (!listed[i].contains("outputSchema")) continue;
    const Json& mine = listed[i]["outputSchema"];
    EXPECT_FALSE(mine.contains("$id"));
    EXPECT_TRUE(whole_in_itself(mine, mine));
    const Json own = without_inner_descriptions(whole[i]["outputSchema"], false);
    // New for each tool: `own` is rebuilt on each turn, so an address from an earlier turn could
    // come to mean another definition.
    std::set<std::pair<const Json*, const Json*>> assumed;
    // The two `$defs` have different keys and can't be compared side by side. They are left out of
    // the top level, while the full documents are still passed for resolving references.
    auto no_defs = [](Json schema) {
      schema.erase("$defs");
      return schema;
    };
    // Its top level, descriptions and all, and what each reference names, but for the descriptions.
    EXPECT_TRUE(same(no_defs(own), own, no_defs(mine), mine, assumed));
  }
  const std::size_t bytes = listing_text(extension_router()).size();
  const std::size_t whole_bytes = Json{{"tools", whole}}.dump().size();
  // These sums are only for the printed line; the limit is checked on `bytes`, the size of the
  // listing's text.
  std::size_t inputs = 0;
  std::size_t answers = 0;
  std::size_t descriptions = 0;
  for (const auto& t : listed) {
    inputs += t["inputSchema"].dump().size();
    descriptions += t["description"].dump().size();
    if (t.contains("outputSchema")) answers += t["outputSchema"].dump().size();
  }
  std::printf("the extension's listing of %zu tools: %zu bytes (every schema whole: %zu): descriptions %zu, "
              "input schemas %zu, answer schemas %zu\n",
              listed.size(), bytes, whole_bytes, descriptions, inputs, answers);
  // 1 MiB is 1,048,576 bytes, so the limit leaves 148,576 for whatever else travels in the
  // message.
  EXPECT_LE(bytes, 900'000u) << "Chrome passes at most 1 MiB a message";
}

}  // namespace
}  // namespace quorvel::mcp
