/*
 * Tests write_shared_defs_once at two scales. Small hand-written listings pin the exact text it
 * produces, including key names and key order, and the case where it must change nothing. The
 * extension's real listing is then compared with the whole one by meaning: same() walks both
 * schemas together, and follow() resolves each reference in the document it belongs to. That last
 * test also bounds the size of the listing's text.
 */
#include "mcp/shared_defs.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "mcp/requests.hpp"
#include "mcp/router.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;

// An empty `output` makes a tool without an outputSchema. The input schema has a $defs of its own
// with an X in it, the short key the outputs also get, so a rewrite that strayed into input
// schemas would show.
Json tool(std::string name, std::string output) {
  Json t = Json::object();
  t["name"] = std::move(name);
  t["inputSchema"] = Json::parse(R"({"type":"object","$defs":{"X":{"type":"string"}}})");
  if (!output.empty()) t["outputSchema"] = Json::parse(output);
  return t;
}

TEST(SharedDefs, writes_what_two_answers_hold_alike_once_in_the_first_and_refers_to_it_there) {
  Json tools = Json::array({
      tool("a_pictures", ""),
      tool("b", R"({"type":"object","properties":{"n":{"type":"integer"}},"$defs":{"q::Lone":{"type":"null"}}})"),
      tool("c", R"({"type":"object","properties":{"x":{"$ref":"#/$defs/x::X"}},"$defs":{
        "x::X":{"type":"object","properties":{"y":{"$ref":"#/$defs/Y"}}},"Y":{"type":"string"}}})"),
      tool("d", R"({"type":"object","properties":{"x":{"$ref":"#/$defs/x::X"},"z":{"$ref":"#/$defs/Z"}},"$defs":{
        "x::X":{"type":"object","properties":{"y":{"$ref":"#/$defs/Y"}}},"Y":{"type":"string"},
        "Z":{"type":"array","items":{"$ref":"#/$defs/Y"}}}})"),
      // An X of the same name and text that reaches another Y is another definition.
      tool("e", R"({"type":"object","properties":{"x":{"$ref":"#/$defs/x::X"}},"$defs":{
        "x::X":{"type":"object","properties":{"y":{"$ref":"#/$defs/Y"}}},"Y":{"type":"integer"}}})"),
      tool("f", R"({"type":"object","properties":{"x":{"$ref":"#/$defs/x::X"}},"$defs":{
        "x::X":{"type":"object","properties":{"y":{"$ref":"#/$defs/Y"}}},"Y":{"type":"integer"}}})"),
  });
  // Copied before the call, because write_shared_defs_once changes `tools` in place.
  const Json inputs = [&] {
    Json all = Json::array();
    for (const auto& t : tools) all.push_back(t["inputSchema"]);
    return all;
  }();
  write_shared_defs_once(tools);

  EXPECT_FALSE(tools[0].contains("outputSchema"));
  // The holder is b, the first tool with an output schema, though it uses none of the shared
  // definitions. Its own q::Lone has a single holder and keeps its full name. c and d share x::X
  // and Y, which become X and Y; e and f share the pair with the integer Y, met later, so their
  // keys are numbered X2 and Y2.
  EXPECT_EQ(tools[1]["outputSchema"].dump(),
            R"({"$id":"urn:quorvel:records","type":"object","properties":{"n":{"type":"integer"}},"$defs":{)"
            R"("q::Lone":{"type":"null"},)"
            R"("X":{"type":"object","properties":{"y":{"$ref":"#/$defs/Y"}}},"Y":{"type":"string"},)"
            R"("X2":{"type":"object","properties":{"y":{"$ref":"#/$defs/Y2"}}},"Y2":{"type":"integer"}}})");
  EXPECT_EQ(tools[2]["outputSchema"].dump(),
            R"({"type":"object","properties":{"x":{"$ref":"urn:quorvel:records#/$defs/X"}}})");
  // Z is held by d alone and stays there under a local reference, but the reference inside it must
  // now lead to the holder's Y.
  EXPECT_EQ(tools[3]["outputSchema"].dump(),
            R"({"type":"object","properties":{"x":{"$ref":"urn:quorvel:records#/$defs/X"},"z":{"$ref":"#/$defs/Z"}},)"
            R"("$defs":{"Z":{"type":"array","items":{"$ref":"urn:quorvel:records#/$defs/Y"}}}})");
  EXPECT_EQ(tools[5]["outputSchema"].dump(),
            R"({"type":"object","properties":{"x":{"$ref":"urn:quorvel:records#/$defs/X2"}}})");
  for (std::size_t i = 0; i < tools.size(); ++i) EXPECT_EQ(tools[i]["inputSchema"], inputs[i]) << "inputs stay whole";
}

TEST(SharedDefs, leaves_a_listing_whose_answers_share_nothing_as_it_was) {
  Json tools = Json::array({tool("a", R"({"type":"object","$defs":{"A":{"type":"string"}}})"),
                            tool("b", R"({"type":"object","$defs":{"A":{"type":"integer"}}})")});
  // Both schemas name an A, but with different texts, so each A has one holder. No key is given
  // out, and the function returns before it adds an $id.
  const Json before = tools;
  write_shared_defs_once(tools);
  EXPECT_EQ(tools, before);
}

// Where a reference of a listed schema leads: the definition, and the document it lies in.
std::pair<const Json*, const Json*> follow(const std::string& ref, const Json& document, const Json& holder) {
  // Gives back the document along with the definition, since a local reference inside that
  // definition is relative to where it lies: once in the holder, "#/$defs/Y" means the holder's Y.
  // A reference of neither form, or to a missing name, gives two nulls, which same() counts as a
  // difference.
  const std::string local = "#/$defs/";
  const std::string shared = std::string(shared_defs_id) + local;
  const Json* in = ref.starts_with(local) ? &document : ref.starts_with(shared) ? &holder : nullptr;
  if (!in) return {nullptr, nullptr};
  std::string name = ref.substr(ref.starts_with(local) ? local.size() : shared.size());
  auto defs = in->find("$defs");
  if (defs == in->end() || !defs->contains(name)) return {nullptr, nullptr};
  return {&(*defs)[name], in};
}

// Whether two schemas say the same, each reference followed to what it names: `a` in its whole
// document, `b` in the listing that shares (its own document, or the holder through its $id).
bool same(const Json& a, const Json& a_doc, const Json& b, const Json& b_doc, const Json& holder,
          std::set<std::pair<const Json*, const Json*>>& assumed) {
  if (a.is_object() && b.is_object() && (a.contains("$ref") || b.contains("$ref"))) {
    if (!a.contains("$ref") || !b.contains("$ref")) return false;
    auto [to_a, in_a] = follow(a["$ref"].get<std::string>(), a_doc, a_doc);
    auto [to_b, in_b] = follow(b["$ref"].get<std::string>(), b_doc, holder);
    if (!to_a || !to_b) return false;
    // Keywords may stand beside a $ref, so they are compared too, on copies without it; with the
    // $ref left in, the call would come back to this branch forever.
    Json rest_a = a, rest_b = b;
    rest_a.erase("$ref");
    rest_b.erase("$ref");
    if (!same(rest_a, a_doc, rest_b, b_doc, holder, assumed)) return false;
    // A definition that refers to itself is the same when it is the same on the way down.
    if (!assumed.emplace(to_a, to_b).second) return true;
    return same(*to_a, *in_a, *to_b, *in_b, holder, assumed);
  }
  // With equal sizes, finding each key of `a` in `b` proves the key sets equal, and the order of
  // keys does not matter.
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_object()) {
    for (const auto& [key, value] : a.items())
      if (!b.contains(key) || !same(value, a_doc, b[key], b_doc, holder, assumed)) return false;
    return true;
  }
  if (a.is_array()) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!same(a[i], a_doc, b[i], b_doc, holder, assumed)) return false;
    return true;
  }
  return a == b;
}

// Takes the schema by value, so the caller's document keeps its $defs for follow() to look in.
Json without(Json schema, std::initializer_list<const char*> keys) {
  for (const char* key : keys) schema.erase(key);
  return schema;
}

TEST(SharedDefs, the_extensions_listing_says_what_each_whole_schema_says_and_fits_chrome_with_room) {
  const Json whole = list_tools(Router::merge({extension_router()}))["tools"];
  const Json listed = list_tools(extension_router())["tools"];
  // ASSERT, because the loop uses one index for both listings.
  ASSERT_EQ(listed.size(), whole.size());
  const Json* holder = nullptr;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(listed[i]["name"], whole[i]["name"]);
    EXPECT_EQ(listed[i]["description"], whole[i]["description"]);
    EXPECT_EQ(listed[i]["inputSchema"], whole[i]["inputSchema"]);
    ASSERT_EQ(listed[i].contains("outputSchema"), whole[i].contains("outputSchema"));
    if (!listed[i].contains("outputSchema")) continue;
    const Json& mine = listed[i]["outputSchema"];
    if (!holder) {
      holder = &mine;
      EXPECT_EQ(mine.value("$id", ""), shared_defs_id) << "the first answer schema holds what the others share";
    } else {
      EXPECT_FALSE(mine.contains("$id"));
    }
    // A fresh set for each tool. It holds pairs of definitions already being compared, by their
    // addresses in the listings, which stay put while the test runs.
    std::set<std::pair<const Json*, const Json*>> assumed;
    const Json& own = whole[i]["outputSchema"];
    // $defs and $id are where the two listings are meant to differ, so they are left out;
    // definitions are compared when a reference leads to them.
    EXPECT_TRUE(same(without(own, {"$defs"}), own, without(mine, {"$defs", "$id"}), mine, *holder, assumed))
        << listed[i]["name"];
  }
  const std::size_t bytes = listing_text(extension_router()).size();
  // 1 MiB is 1,048,576 bytes, so this bound leaves 148,576 for whatever else the message carries.
  EXPECT_LE(bytes, 900'000u) << "Chrome passes at most 1 MiB a message";
  const std::size_t whole_bytes = Json{{"tools", whole}}.dump().size();
  // Sharing must save more than a third, so a listing that quietly stopped sharing fails even if
  // it is small enough for Chrome.
  EXPECT_LT(bytes, whole_bytes * 2 / 3);
}

}  // namespace
}  // namespace quorvel::mcp
