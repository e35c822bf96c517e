/*
 * Checks through one closed record that a Clearable member tells a key left out, a null and a
 * value apart, in reading, in writing and in the schema. Edit sets three kinds of absence side by
 * side: an optional written as null, one left out when absent, and the Clearable. QV_JSON_DEFINE
 * supplies the operations that the read, write and schema calls work through.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/json/codec.hpp"
#include "core/json/record.hpp"

namespace clearable_fixture {

namespace json = quorvel::core::json;

// A change whose caption has three states and whose title is left out when absent.
struct Edit {
  std::optional<std::string> title;
  json::Clearable<std::string> caption;
  std::optional<std::string> kept;  // written as null when absent, as every optional
  static constexpr auto describe() {
    return json::record<Edit>("", json::field<&Edit::title>("title").left_out_when_absent(),
                              json::field<&Edit::caption>("caption"), json::field<&Edit::kept>("kept"))
        .closed();
  }
};
QV_JSON(Edit);
QV_JSON_DEFINE(Edit)

}  // namespace clearable_fixture

namespace {

using clearable_fixture::Edit;
namespace json = quorvel::core::json;

TEST(ClearableField, reads_left_out_null_and_a_value_apart) {
  struct Row {
    const char* text;
    bool left_out;
    bool cleared;
    std::optional<std::string> value;
  };
  for (const auto& row : {Row{R"({})", true, false, std::nullopt}, Row{R"({"caption":null})", false, true, std::nullopt},
                          Row{R"({"caption":""})", false, false, ""}, Row{R"({"caption":" a "})", false, false, " a "}}) {
    auto edit = json::read<Edit>(row.text);
    // The message is built only when the assertion fails, so error() is not asked of a good
    // result.
    ASSERT_TRUE(edit) << row.text << ": " << edit.error().message;
    EXPECT_EQ(edit->caption.left_out(), row.left_out) << row.text;
    EXPECT_EQ(edit->caption.is_cleared(), row.cleared) << row.text;
    if (row.value) {
      ASSERT_NE(edit->caption.value(), nullptr);
      EXPECT_EQ(*edit->caption.value(), *row.value);
    } else {
      // value() is null for a left-out key and for null alike; the two flags above tell those rows
      // apart.
      EXPECT_EQ(edit->caption.value(), nullptr);
    }
  }
  EXPECT_FALSE(json::read<Edit>(R"({"caption":3})"));
  // The strict parser refuses a repeated key, so the second caption does not win over the null.
  EXPECT_FALSE(json::read<Edit>(R"({"caption":null,"caption":"x"})"));
}

TEST(ClearableField, writes_only_what_was_given) {
  Edit nothing;
  EXPECT_EQ(json::write_text(nothing), R"({"kept":null})");
  Edit cleared;
  cleared.caption = json::Clearable<std::string>::cleared();
  EXPECT_EQ(json::write_text(cleared), R"({"caption":null,"kept":null})");
  // The direct text writer and the Value writer are separate code, so one literal is held against
  // both.
  EXPECT_EQ(json::write(cleared).dump(), R"({"caption":null,"kept":null})");
  Edit set;
  set.title = "T";
  set.caption = json::Clearable<std::string>::to("c");
  EXPECT_EQ(json::write_text(set), R"({"title":"T","caption":"c","kept":null})");
  EXPECT_EQ(json::write(set).dump(), R"({"title":"T","caption":"c","kept":null})");
  // What is read is written back as it came.
  for (const char* text : {R"({"kept":null})", R"({"caption":null,"kept":null})", R"({"title":"x","kept":"k"})"})
    EXPECT_EQ(json::write_text(json::read<Edit>(text).value()), text);
}

TEST(ClearableField, is_nullable_and_never_required_in_the_schema) {
  auto schema = json::schema_for<Edit>();
  // With no required field the keyword is not written at all, rather than as an empty list.
  EXPECT_FALSE(schema.contains("required"));
  EXPECT_EQ(schema["properties"]["caption"]["type"], json::Value::array({"string", "null"}));
}

}  // namespace
