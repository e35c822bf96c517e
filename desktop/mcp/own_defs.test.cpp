#include "mcp/own_defs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "mcp/requests.hpp"
#include "mcp/router.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;

Json tool(std::string name, std::string output) {
  Json t = Json::object();
  t["name"] = std::move(name);
  t["inputSchema"] = Json::parse(R"({"type":"object","$defs":{"x::X":{"type":"string","description":"kept"}}})");
  if (!output.empty()) t["outputSchema"] = Json::parse(output);
  return t;
}

TEST(AnswerSchemasShort, gives_each_schema_its_own_short_keys_and_drops_descriptions_inside_them) {
  Json tools = Json::array({
      tool("a_pictures", ""),
      tool("b", R"({"type":"object","properties":{"n":{"type":"integer","description":"kept at the top"}}})"),
      // Y is referred to most, so it is "a"; X keeps its place before Z.
      tool("c", R"({"type":"object","description":"the answer","properties":{"x":{"$ref":"#/$defs/x::X"},)"
                R"("z":{"$ref":"#/$defs/Z"}},"$defs":{)"
                R"("x::X":{"type":"object","description":"an X","properties":{"y":{"$ref":"#/$defs/Y"},)"
                R"("description":{"type":"string","description":"a field named description"}}},)"
                R"("Y":{"type":"string","default":{"description":"data"},"enum":[{"description":"data"}]},)"
                R"("Z":{"type":"array","items":{"anyOf":[{"$ref":"#/$defs/Y","description":"a Y"},{"type":"null"}]}}}})"),
  });
  const Json before = tools;
  write_answer_schemas_short(tools);

  EXPECT_EQ(tools[0], before[0]);
  EXPECT_EQ(tools[1], before[1]);
  EXPECT_EQ(tools[2]["inputSchema"], before[2]["inputSchema"]);
  EXPECT_EQ(tools[2]["outputSchema"].dump(),
            R"({"type":"object","description":"the answer","properties":{"x":{"$ref":"#/$defs/b"},)"
            R"("z":{"$ref":"#/$defs/c"}},"$defs":{)"
            R"("a":{"type":"string","default":{"description":"data"},"enum":[{"description":"data"}]},)"
            R"("b":{"type":"object","properties":{"y":{"$ref":"#/$defs/a"},"description":{"type":"string"}}},)"
            R"("c":{"type":"array","items":{"anyOf":[{"$ref":"#/$defs/a"},{"type":"null"}]}}}})");
}

TEST(AnswerSchemasShort, numbers_keys_past_the_letters_with_two) {
  std::string defs;
  std::string properties;
  for (int i = 0; i < 60; ++i) {
    const std::string name = "D" + std::to_string(i);
    defs += std::string(i ? "," : "") + "\"" + name + "\":{\"const\":" + std::to_string(i) + "}";
    properties += std::string(i ? "," : "") + "\"p" + std::to_string(i) + "\":{\"$ref\":\"#/$defs/" + name + "\"}";
  }
  Json tools = Json::array({tool("t", "{\"properties\":{" + properties + "},\"$defs\":{" + defs + "}}")});
  write_answer_schemas_short(tools);
  const Json& out = tools[0]["outputSchema"];
  std::set<std::string> keys;
  for (const auto& [key, body] : out["$defs"].items()) keys.insert(key);
  EXPECT_EQ(keys.size(), 60u);
  EXPECT_TRUE(keys.contains("a") && keys.contains("Z") && keys.contains("aa") && keys.contains("ah"));
  EXPECT_EQ(out["properties"]["p59"]["$ref"], "#/$defs/ah");
  EXPECT_EQ(out["$defs"]["ah"]["const"], 59);
}

// A reference followed within its own document.
const Json* follow(const std::string& ref, const Json& document) {
  constexpr std::string_view local = "#/$defs/";
  if (!ref.starts_with(local)) return nullptr;
  auto defs = document.find("$defs");
  if (defs == document.end()) return nullptr;
  auto found = defs->find(ref.substr(local.size()));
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
    if (inside && key == "description" && value.is_string()) continue;
    if (key == "const" || key == "enum" || key == "default" || key == "examples") {
      out[key] = value;
    } else if (key == "properties" || key == "$defs") {
      Json named = Json::object();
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
  if (a.is_object() && b.is_object() && (a.contains("$ref") || b.contains("$ref"))) {
    if (!a.contains("$ref") || !b.contains("$ref")) return false;
    const Json* to_a = follow(a["$ref"].get<std::string>(), a_doc);
    const Json* to_b = follow(b["$ref"].get<std::string>(), b_doc);
    if (!to_a || !to_b) return false;
    Json rest_a = a, rest_b = b;
    rest_a.erase("$ref");
    rest_b.erase("$ref");
    if (!same(rest_a, a_doc, rest_b, b_doc, assumed)) return false;
    // A definition that refers to itself is the same when it is the same on the way down.
    if (!assumed.emplace(to_a, to_b).second) return true;
    return same(*to_a, a_doc, *to_b, b_doc, assumed);
  }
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
  if (auto ref = schema.find("$ref"); ref != schema.end() && !follow(ref->get<std::string>(), document)) return false;
  for (const auto& [key, value] : schema.items())
    if (key != "const" && key != "enum" && key != "default" && !whole_in_itself(value, document)) return false;
  return true;
}

TEST(AnswerSchemasShort, the_extensions_listing_says_what_each_whole_schema_says_each_in_itself_and_fits_chrome) {
  const Json whole = list_tools(Router::merge({extension_router()}))["tools"];
  const Json listed = list_tools(extension_router())["tools"];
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
    std::set<std::pair<const Json*, const Json*>> assumed;
    auto no_defs = [](Json schema) {
      schema.erase("$defs");
      return schema;
    };
    // Its top level, descriptions and all, and what each reference names, but for the descriptions.
    EXPECT_TRUE(same(no_defs(own), own, no_defs(mine), mine, assumed));
  }
  const std::size_t bytes = listing_text(extension_router()).size();
  const std::size_t whole_bytes = Json{{"tools", whole}}.dump().size();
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
  EXPECT_LE(bytes, 900'000u) << "Chrome passes at most 1 MiB a message";
}

}  // namespace
}  // namespace quorvel::mcp
