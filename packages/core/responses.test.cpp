/*
 * Pins how responses look in JSON: their schemas against a golden file, the text written after
 * reading, and the exact sentence given for each refusal. The reading tests go through Response,
 * so Content and Person are exercised in their places inside it, not alone.
 */
#include "core/responses.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::responses;

TEST(ResponseRecords, pin_their_schemas) {
  // Content has an entry of its own although Response flattens it, so both its tagged form and its
  // merged form are pinned.
  json::Value all = json::Value::object();
  all["Response"] = json::schema_for<Response>();
  all["Content"] = json::schema_for<Content>();
  all["Person"] = json::schema_for<Person>();
  quorvel::testing::expect_golden("packages/core/golden/responses.schemas.json", all.dump(2) + "\n");
}

TEST(ResponseRecords, read_both_parts_and_write_them_in_place) {
  struct Row {
    const char* text;
    const char* written;
  };
  // A null `written` means the text must come back byte for byte. The first row is the lenient
  // one: keys out of order, `reaction` and `url` left out, and an unknown `later`. It comes back
  // in the record's order, with nulls filled in and `later` gone.
  for (auto [text, written] : {
           Row{R"({"createdAt":6,"madeAt":5,"byLead":true,"by":{"name":"Dana Hollis"},"part":"reaction",)"
               R"("engagementId":"e1","id":"r1","later":[]})",
               R"({"id":"r1","engagementId":"e1","part":"reaction","reaction":null,"by":{"name":"Dana Hollis","url":null},)"
               R"("byLead":true,"madeAt":5,"createdAt":6})"},
           Row{R"({"id":"r1","engagementId":"e1","part":"reaction","reaction":"like","by":{"name":"D","url":"u"},)"
               R"("byLead":false,"madeAt":5,"createdAt":6})",
               nullptr},
           Row{R"({"id":"r2","engagementId":"e1","part":"reply","text":"Thanks!","urn":"urn:li:comment:1",)"
               R"("by":{"name":"D","url":null},"byLead":false,"madeAt":5,"createdAt":6})",
               nullptr},
       }) {
    auto response = json::read<Response>(std::string_view(text));
    // Must be an ASSERT: dereferencing a failed result on the next line would trip the assertion
    // inside Result.
    ASSERT_TRUE(response) << text << ": " << response.error().message;
    EXPECT_EQ(json::write_text(*response), written ? written : text);
  }
}

TEST(ResponseRecords, refuse_what_breaks_a_reading_rule) {
  // `head` opens the object and `rest` closes it, so a row supplies only the middle. The last two
  // rows spell out the ending themselves because the bad value sits in it.
  const std::string rest = R"("byLead":false,"madeAt":5,"createdAt":6})";
  const std::string head = R"({"id":"r","engagementId":"e",)";
  struct Row {
    std::string text;
    const char* reason;
  };
  // Each row breaks a single rule, which leaves no doubt which message is due. The messages list
  // the allowed names in the order `describe()` gives them.
  for (const auto& [text, reason] : {
           Row{head + R"("part":"reply","text":"t","by":{"name":"D"},)" + rest, "missing field `urn`"},
           Row{head + R"("part":"comment","text":"t","by":{"name":"D"},)" + rest,
               "unknown variant `comment`, expected `reaction` or `reply`"},
           Row{head + R"("reaction":"like","by":{"name":"D"},)" + rest, "missing field `part`"},
           Row{head + R"("part":"reaction","by":{"name":"D","url":null,"headline":"CTO"},)" + rest,
               "unknown field `headline`, expected `name` or `url`"},
           Row{head + R"("part":"reaction","by":{"url":"u"},)" + rest, "missing field `name`"},
           Row{head + R"("part":"reaction",)" + rest, "missing field `by`"},
           Row{head + R"("part":"reaction","by":{"name":"D"},"byLead":"yes","madeAt":5,"createdAt":6})",
               "invalid type: string \"yes\", expected a boolean"},
           Row{head + R"("part":"reaction","by":{"name":"D"},"byLead":true,"madeAt":5.5,"createdAt":6})",
               "invalid type: floating point `5.5`, expected i64"},
       }) {
    auto r = json::read<Response>(std::string_view(text));
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().message, reason) << text;
  }
}

}  // namespace
