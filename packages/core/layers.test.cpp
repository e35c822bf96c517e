/*
 * Pins how layers travel as JSON: their schemas, the object and array shapes they are read from,
 * the refusals with their messages, and copy_layer. Layer must have an id, while NewLayer takes a
 * missing or null one as a layer to add.
 */
#include "core/layers.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::layers;

TEST(LayerRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["Layer"] = json::schema_for<Layer>();
  all["Layers"] = json::schema_for<Layers>();
  all["NewLayer"] = json::schema_for<NewLayer>();
  quorvel::testing::expect_golden("packages/core/golden/layers.schemas.json", all.dump(2) + "\n");
}

TEST(LayerRecords, read_a_layer_as_an_object_or_three_texts_and_nothing_else) {
  const Layer schema{"l1", "Schema", "SQL migrations"};
  // Object keys may come in another order than describe's; array elements are matched by position
  // alone.
  for (const char* text : {R"({"description":"SQL migrations","id":"l1","name":"Schema"})",
                           R"(["l1","Schema","SQL migrations"])"}) {
    auto read = json::read<Layer>(text);
    ASSERT_TRUE(read) << text << ": " << read.error().message;
    EXPECT_EQ(*read, schema);
  }
  EXPECT_EQ(json::write_text(schema), R"({"id":"l1","name":"Schema","description":"SQL migrations"})");
  // Refused in turn: an unknown key, as Layer is closed; a missing description; arrays one short
  // and one too long; and null for an id that is not optional.
  for (const char* text : {R"({"id":"l1","name":"Schema","description":"SQL","order":1})",
                           R"({"id":"l1","name":"Schema"})", R"(["l1","Schema"])", R"(["l1","Schema","SQL","x"])",
                           R"([null,"Schema","SQL"])"})
    EXPECT_FALSE(json::read<Layer>(text)) << text;
}

TEST(LayerRecords, read_a_layer_to_keep_with_or_without_its_id) {
  struct Row {
    const char* text;
    NewLayer read;
  };
  for (const auto& [text, read] : {
           Row{R"({"name":"UI","description":"React views"})", {std::nullopt, "UI", "React views"}},
           Row{R"({"id":null,"name":"UI","description":"React views"})", {std::nullopt, "UI", "React views"}},
           Row{R"({"id":"l2","name":"UI","description":"React views"})", {"l2", "UI", "React views"}},
           Row{R"([null,"UI","React views"])", {std::nullopt, "UI", "React views"}},
           Row{R"(["l2","UI","React views"])", {"l2", "UI", "React views"}},
       }) {
    auto got = json::read<NewLayer>(text);
    ASSERT_TRUE(got) << text << ": " << got.error().message;
    EXPECT_EQ(*got, read) << text;
  }
  struct Refused {
    const char* text;
    const char* why;
  };
  for (const auto& [text, why] : {
           // The expected names follow describe's order, so reordering the fields changes this
           // message.
           Refused{R"({"name":"UI","description":"d","order":2})",
                   "unknown field `order`, expected one of `id`, `name`, `description`"},
           Refused{R"({"description":"d"})", "missing field `name`"},
           Refused{R"({"name":"UI"})", "missing field `description`"},
       })
    EXPECT_EQ(json::read<NewLayer>(text).error().message, why) << text;
  // An array cannot drop the optional id: two elements are refused, and null must hold its place.
  for (const char* text : {R"(["UI","d"])", R"([null,"UI","d","x"])", R"([])", R"("UI")"})
    EXPECT_FALSE(json::read<NewLayer>(text)) << text;
}

TEST(LayerRecords, copied_layers_keep_every_layer_as_it_was) {
  const Layer layer{"l1", "Schema", "SQL migrations"};
  // The id becomes a filled optional, so sending the copy back keeps l1 instead of adding a new
  // layer.
  EXPECT_EQ(copy_layer(layer), (NewLayer{"l1", "Schema", "SQL migrations"}));
}

}  // namespace
