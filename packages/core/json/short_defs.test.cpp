/*
 * Runs write_defs_short on small parsed schemas and compares the result with what is expected, as
 * whole dumped text or key by key. The function changes its argument in place, so each case parses
 * a schema of its own.
 */
#include "core/json/short_defs.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace quorvel::core::json {
namespace {

TEST(ShortDefs, gives_the_schema_short_keys_the_most_referred_first_and_drops_descriptions_inside_them) {
  // Y is referred to most, so it is "a"; X keeps its place before Z.
  Value schema = Value::parse(
      R"({"type":"object","description":"the answer","properties":{"x":{"$ref":"#/$defs/x::X"},)"
      R"("z":{"$ref":"#/$defs/Z"}},"$defs":{)"
      R"("x::X":{"type":"object","description":"an X","properties":{"y":{"$ref":"#/$defs/Y"},)"
      R"("description":{"type":"string","description":"a field named description"}}},)"
      R"("Y":{"type":"string","default":{"description":"data"},"enum":[{"description":"data"}]},)"
      R"("Z":{"type":"array","items":{"anyOf":[{"$ref":"#/$defs/Y","description":"a Y"},{"type":"null"}]}}}})");
  write_defs_short(schema);
  // The dump is compared as text, so the order of members counts too: Y has two references and
  // moves to the front, while X and Z tie at one and keep their order. The descriptions in default
  // and enum stay because those values are data, and the property named description stays because
  // it is a name in a map, losing only its own description string.
  EXPECT_EQ(schema.dump(),
            R"({"type":"object","description":"the answer","properties":{"x":{"$ref":"#/$defs/b"},)"
            R"("z":{"$ref":"#/$defs/c"}},"$defs":{)"
            R"("a":{"type":"string","default":{"description":"data"},"enum":[{"description":"data"}]},)"
            R"("b":{"type":"object","properties":{"y":{"$ref":"#/$defs/a"},"description":{"type":"string"}}},)"
            R"("c":{"type":"array","items":{"anyOf":[{"$ref":"#/$defs/a"},{"type":"null"}]}}}})");

  // Without definitions nothing changes, descriptions included.
  for (const char* text : {R"({"type":"object","properties":{"n":{"type":"integer","description":"kept"}}})",
                           R"({"type":"string","$defs":{}})", R"({"$ref":"#/$defs/gone","description":"kept"})"}) {
    Value plain = Value::parse(text);
    write_defs_short(plain);
    // The text is parsed and dumped again so that only content is compared, not spacing.
    EXPECT_EQ(plain.dump(), Value::parse(text).dump());
  }
}

TEST(ShortDefs, numbers_keys_past_the_letters_with_two) {
  std::string defs;
  std::string properties;
  for (int i = 0; i < 60; ++i) {
    const std::string name = "D" + std::to_string(i);
    defs += std::string(i ? "," : "") + "\"" + name + "\":{\"const\":" + std::to_string(i) + "}";
    // One reference to each definition makes all the counts tie, so D0 to D59 take their keys in
    // the order written.
    properties += std::string(i ? "," : "") + "\"p" + std::to_string(i) + "\":{\"$ref\":\"#/$defs/" + name + "\"}";
  }
  Value out = Value::parse("{\"properties\":{" + properties + "},\"$defs\":{" + defs + "}}");
  write_defs_short(out);
  std::set<std::string> keys;
  for (const auto& [key, body] : out["$defs"].items()) keys.insert(key);
  // Two definitions given the same key would overwrite one another and leave fewer than 60.
  EXPECT_EQ(keys.size(), 60u);
  EXPECT_TRUE(keys.contains("a") && keys.contains("Z") && keys.contains("aa") && keys.contains("ah"));
  // Index 59 is past the 52 letters: 59 % 52 = 7 gives h, then 59 / 52 - 1 = 0 puts a before it.
  EXPECT_EQ(out["properties"]["p59"]["$ref"], "#/$defs/ah");
  EXPECT_EQ(out["$defs"]["ah"]["const"], 59);
}

}  // namespace
}  // namespace quorvel::core::json
