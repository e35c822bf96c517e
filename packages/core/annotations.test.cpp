/*
 * Checks how the annotation records read, write and describe themselves as JSON. The tests start
 * from one small highlight, change or remove members of it, and compare the record, the exact
 * error message or the text written back. The schemas are held against a golden file, so a change
 * to a described field shows up there.
 */
#include "core/annotations.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::annotations;

// Leaves out `body`, `resolvedBy`, `resolvedAt` and `replies`, so reading it also proves that
// those four may be missing.
constexpr std::string_view highlight =
    R"({"id":"a1","repositoryId":"r1","number":12,"path":"src/a.rs","side":"head","startLine":40,"endLine":42,)"
    R"("commit":"c0ffee","createdBy":"u1","createdAt":1,"updatedAt":1})";

TEST(AnnotationRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["Side"] = json::schema_for<Side>();
  all["Reply"] = json::schema_for<Reply>();
  all["Annotation"] = json::schema_for<Annotation>();
  all["Annotations"] = json::schema_for<Annotations>();
  all["NewAnnotation"] = json::schema_for<NewAnnotation>();
  quorvel::testing::expect_golden("packages/core/golden/annotations.schemas.json", all.dump(2) + "\n");
}

TEST(AnnotationRecords, read_an_open_highlight_without_replies) {
  auto a = json::read<Annotation>(highlight);
  ASSERT_TRUE(a) << a.error().message;
  // 42 - 40 + 1 = 3, as both ends count.
  EXPECT_EQ(a->line_count(), 3u);
  EXPECT_TRUE(a->is_highlight());
  EXPECT_TRUE(a->is_open());
  EXPECT_TRUE(a->replies.empty());
  // What was missing comes back spelled out: null for the optionals and an empty list for the
  // replies.
  EXPECT_EQ(json::write_text(*a),
            R"({"id":"a1","repositoryId":"r1","number":12,"path":"src/a.rs","side":"head","startLine":40,)"
            R"("endLine":42,"commit":"c0ffee","body":null,"createdBy":"u1","createdAt":1,"updatedAt":1,)"
            R"("resolvedBy":null,"resolvedAt":null,"replies":[]})");
  // The shortest range, where both ends are the same line: 7 - 7 + 1 = 1.
  a->start_line = a->end_line = 7;
  EXPECT_EQ(a->line_count(), 1u);
}

TEST(AnnotationRecords, refuse_what_they_cannot_hold) {
  struct Row {
    const char* member;
    json::Value value;
    const char* reason;
  };
  // Each row spoils one member. 4294967296 is 2^32, one more than a u32 holds, and null shows that
  // a default covers a missing list only.
  for (const auto& [member, value, reason] : std::initializer_list<Row>{
           {"side", "left", "unknown variant `left`, expected `head` or `base`"},
           {"startLine", -1, "invalid value: integer `-1`, expected u32"},
           {"endLine", 4294967296, "invalid value: integer `4294967296`, expected u32"},
           {"number", -3, "invalid value: integer `-3`, expected u32"},
           {"replies", nullptr, "invalid type: null, expected a sequence"},
       }) {
    // Parsed afresh for each row, so one row's bad value cannot cause the next row's error.
    auto v = json::Value::parse(highlight);
    v[member] = value;
    EXPECT_EQ(json::read<Annotation>(v).error().message, reason) << member;
  }
  auto v = json::Value::parse(highlight);
  v.erase("commit");
  EXPECT_EQ(json::read<Annotation>(v).error().message, "missing field `commit`");
  v = json::Value::parse(highlight);
  // The largest u32, just below the value refused in the table, still reads.
  v["endLine"] = 4294967295;
  EXPECT_TRUE(json::read<Annotation>(v));
}

TEST(AnnotationRecords, carry_their_replies_in_order) {
  auto v = json::Value::parse(highlight);
  v["body"] = "Why?";
  v["resolvedBy"] = "u2";
  v["resolvedAt"] = 5;
  v["replies"] = json::Value::parse(
      R"([{"id":"p1","annotationId":"a1","body":"Because.","createdBy":"u2","createdAt":2,"updatedAt":2},)"
      R"({"id":"p2","annotationId":"a1","body":"Thanks","createdBy":"u1","createdAt":3,"updatedAt":4}])");
  auto a = json::read<Annotation>(v);
  ASSERT_TRUE(a) << a.error().message;
  // The body makes it no highlight and `resolvedBy` closes it; either check being true fails this
  // line.
  EXPECT_FALSE(a->is_open() || a->is_highlight());
  ASSERT_EQ(a->replies.size(), 2u);
  EXPECT_EQ(a->replies[1].body, "Thanks");
  // Member order aside, it writes back what it read.
  EXPECT_EQ(nlohmann::json::parse(json::write_text(*a)), nlohmann::json::parse(v.dump()));
  EXPECT_EQ(json::read<Reply>(R"({"id":"p","annotationId":"a","createdBy":"u","createdAt":1,"updatedAt":1})")
                .error()
                .message,
            "missing field `body`");
}

}  // namespace
