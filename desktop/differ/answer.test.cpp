/*
 * Pins down the schemas' exact text, how strictly the records are read, and the order and gaps of
 * the readers' results. Most tests parse a small JSON answer through core::json::read, as a real
 * answer would come, and hand the record to the reader under test. The asked paths are
 * deliberately listed out of byte order, so a reader that followed the map instead would fail.
 */
#include "differ/answer.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"

namespace quorvel::differ::answer {
namespace {

using Json = nlohmann::ordered_json;

// Shared by the schema test only; the reader tests use bare ids and need no layer list.
const std::vector<core::layers::Layer> layers{{"l1", "Schema", "s"}, {"l2", "UI", "u"}};

TEST(DifferAnswer, the_schema_requires_every_asked_path_and_nothing_else) {
  auto schema = answer_schema({"b.rs", "a.rs"}, whole_file_schema(layers));
  // Compares the dumped text, so member order counts as well as content: b.rs stays ahead of a.rs
  // as asked, and null comes after the layer ids. The 200 is core::diffs::max_why_chars written
  // out, so changing that constant fails this test.
  EXPECT_EQ(schema.dump(),
            R"({"type":"object","$defs":{"file":{"type":"object","properties":{"layer":{"enum":["l1","l2",null]},)"
            R"("order":{"type":"integer","minimum":1},"why":{"type":"string","minLength":1,"maxLength":200}},)"
            R"("required":["layer","order","why"],"additionalProperties":false}},"properties":{"files":{"type":"object",)"
            R"("properties":{"b.rs":{"$ref":"#/$defs/file"},"a.rs":{"$ref":"#/$defs/file"}},"required":["b.rs","a.rs"],)"
            R"("additionalProperties":false}},"required":["files"],"additionalProperties":false})");
  EXPECT_EQ(placing_file_schema({}).dump(),
            R"({"type":"object","properties":{"layer":{"enum":[null]}},"required":["layer"],"additionalProperties":false})");
  EXPECT_EQ(ordering_file_schema().dump(),
            R"({"type":"object","properties":{"order":{"type":"integer","minimum":1},)"
            R"("why":{"type":"string","minLength":1,"maxLength":200}},"required":["order","why"],)"
            R"("additionalProperties":false})");
  // With no paths, required must still be an empty array rather than null, and the file definition
  // stays although nothing refers to it.
  auto none = answer_schema({}, ordering_file_schema());
  EXPECT_EQ(none["properties"]["files"]["required"], Json::array());
  EXPECT_TRUE(none.contains("$defs"));
}

// Folds both outcomes into one string, "read" for success or else the error's message, so a case
// can compare them without unpacking a result.
template <class R>
std::string refusal(const Json& value) {
  auto read = core::json::read<R>(value);
  return read ? std::string("read") : read.error().message;
}

TEST(DifferAnswer, reads_each_record_strictly_as_an_object_or_an_array) {
  struct Case {
    const char* name;
    Json value;
    bool reads;
    std::string names;  // what the refusal must mention
  };
  // Covers both the object and the array form, at the outer record and within a file. The order
  // cases mark the edges of a 32-bit unsigned integer: 2.0 is refused for being a float, and
  // 4294967296 is one more than the largest value that fits.
  const std::vector<Case> whole{
      {"whole object", Json::parse(R"({"files":{"a":{"layer":"l1","order":1,"why":"w"}}})"), true, ""},
      {"whole as arrays", Json::parse(R"([{"a":["l1",2,"w"]}])"), true, ""},
      {"a member beside files", Json::parse(R"({"files":{},"more":1})"), false, "more"},
      {"a fourth member", Json::parse(R"({"files":{"a":{"layer":null,"order":1,"why":"w","x":1}}})"), false, "x"},
      {"an array of four", Json::parse(R"({"files":{"a":[null,1,"w",1]}})"), false, ""},
      {"order 2.0", Json::parse(R"({"files":{"a":{"layer":null,"order":2.0,"why":"w"}}})"), false, ""},
      {"order -1", Json::parse(R"({"files":{"a":{"layer":null,"order":-1,"why":"w"}}})"), false, ""},
      {"order 4294967296", Json::parse(R"({"files":{"a":{"layer":null,"order":4294967296,"why":"w"}}})"), false, ""},
      {"no why", Json::parse(R"({"files":{"a":{"layer":null,"order":1}}})"), false, "why"},
      {"no files", Json::parse(R"({})"), false, "files"},
      {"a file as text", Json::parse(R"({"files":{"a":"l1"}})"), false, "struct Whole"},
      {"the answer as text", Json("files"), false, "struct Keyed"},
  };
  for (const auto& c : whole) {
    auto got = refusal<KeyedWhole>(c.value);
    if (c.reads) {
      EXPECT_EQ(got, "read") << c.name;
    } else {
      EXPECT_NE(got, "read") << c.name;
      // An empty names is found at position 0 of any message, so those cases check only that the
      // value was refused.
      EXPECT_NE(got.find(c.names), std::string::npos) << c.name << ": " << got;
    }
  }
  // Only the optional layer may be left out when reading, although the placing schema requires it;
  // a missing why or files is refused above.
  auto place = core::json::read<KeyedPlace>(Json::parse(R"({"files":{"a":{}}})"));
  ASSERT_TRUE(place) << "a left-out layer is Other";
  EXPECT_EQ(place.value().files.at("a").layer, std::nullopt);
  EXPECT_NE(refusal<KeyedPlace>(Json::parse(R"({"files":{"a":7}})")).find("struct Place"), std::string::npos);
  EXPECT_NE(refusal<KeyedOrdered>(Json::parse(R"({"files":{"a":true}})")).find("struct Ordered"), std::string::npos);
}

TEST(DifferAnswer, a_layer_lists_its_files_by_order_then_by_index) {
  // Three files share l1, with a and b tied at order 1. The other two probe the layer match: d
  // differs from l1 only in case, and e has a null layer with order 0, which the reader takes
  // though the schema's minimum is 1.
  auto given = core::json::read<KeyedWhole>(Json::parse(R"({"files":{
      "c":{"layer":"l1","order":5,"why":"c"},"a":{"layer":"l1","order":1,"why":"a"},
      "b":{"layer":"l1","order":1,"why":"b"},"d":{"layer":"L1","order":1,"why":"d"},
      "e":{"layer":null,"order":0,"why":"e"}}})"))
                   .value();
  // Puts b ahead of a, against the map's order, so the tie shows which order decides: b at 1, a at
  // 2, then c with order 5. The path "missing" has no answer and must be skipped.
  const std::vector<std::string> paths{"c", "b", "a", "d", "e", "missing"};
  auto l1 = layer_files("l1", paths, given);
  ASSERT_TRUE(l1);
  std::vector<std::string> order;
  for (const auto& f : l1->files) order.push_back(f.path);
  EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "c"})) << "equal orders keep the index's order";
  EXPECT_EQ(layer_files("l2", paths, given), std::nullopt) << "a layer without files has no group";
  auto upper = layer_files("L1", paths, given);
  ASSERT_TRUE(upper) << "an id differing in case is another layer";
  EXPECT_EQ(upper->files.size(), 1u);
  auto other = layer_files(std::nullopt, paths, given);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->files[0].path, "e");
}

TEST(DifferAnswer, a_placing_answer_must_place_every_path_of_the_pass) {
  auto given = core::json::read<KeyedPlace>(Json::parse(R"({"files":{"a":{"layer":"l1"},"c":{"layer":null}}})")).value();
  auto all = placed({"c", "a"}, given);
  ASSERT_TRUE(all);
  // The result follows the pass, c before a, and c's null layer is a placement in Other, not a
  // gap.
  EXPECT_EQ(all.value(), (std::vector<prompt::Placement>{{"c", std::nullopt}, {"a", "l1"}}));
  auto missing = placed({"a", "b", "c"}, given);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "`b` is placed in no layer");
}

TEST(DifferAnswer, an_ordering_answer_passes_over_what_it_lacks) {
  // The files are given as arrays, so each value is taken by its place: order first, then why.
  auto given = core::json::read<KeyedOrdered>(Json::parse(R"({"files":{"x":[2,"x"],"y":[1,"y"]}})")).value();
  auto entries = ordered({"x", "gone", "y"}, given);
  ASSERT_EQ(entries.size(), 2u);
  // The unanswered "gone" still takes up position 1, which leaves y at 2.
  EXPECT_EQ(entries[1].position, 2u);
  auto files = in_reading_order(entries);
  EXPECT_EQ(files[0].path, "y");
  EXPECT_EQ(files[1].path, "x");
}

}  // namespace
}  // namespace quorvel::differ::answer
