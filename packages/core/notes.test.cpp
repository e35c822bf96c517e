/*
 * Pins the schema of Note and checks how notes are read, written and refused, down to the exact
 * error message.
 */
#include "core/notes.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::notes;

TEST(NoteRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["Note"] = json::schema_for<Note>();
  quorvel::testing::expect_golden("packages/core/golden/notes.schemas.json", all.dump(2) + "\n");
}

TEST(NoteRecords, read_the_four_members_and_write_them_in_order) {
  // The first note has its keys out of order and an extra "by", and the list an extra "total"; all
  // of it is accepted. So are an empty text and a negative createdAt, which have no range check on
  // reading.
  auto notes = json::read<Notes>(
      R"({"notes":[{"text":"Prefers questions","createdAt":5,"leadId":"l1","id":"n1","by":"u1"},)"
      R"({"id":"n2","leadId":"l1","text":"","createdAt":-1}],"total":2})");
  ASSERT_TRUE(notes) << notes.error().message;
  // Only the inner vector is written, so the expected text is a bare array without the "notes"
  // key.
  EXPECT_EQ(json::write_any_text(notes->notes),
            R"([{"id":"n1","leadId":"l1","text":"Prefers questions","createdAt":5},)"
            R"({"id":"n2","leadId":"l1","text":"","createdAt":-1}])");
  struct Row {
    const char* text;
    const char* reason;
  };
  // A repeated key is an error even though its value is a good string; the last one does not win.
  for (auto [text, reason] : {
           Row{R"({"id":"n","leadId":"l","text":"t"})", "missing field `createdAt`"},
           Row{R"({"id":"n","leadId":"l","text":"t","createdAt":1,"id":"m"})", "duplicate field `id`"},
           Row{R"({"id":"n","leadId":"l","text":null,"createdAt":1})", "invalid type: null, expected a string"},
           Row{R"({"id":"n","leadId":"l","text":"t","createdAt":"1"})", "invalid type: string \"1\", expected i64"},
       }) {
    auto r = json::read<Note>(std::string_view(text));
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().message, reason) << text;
  }
  EXPECT_EQ(json::read<Notes>(R"({"note":[]})").error().message, "missing field `notes`");
}

}  // namespace
