/*
 * Reads schedules and engage requests from literal JSON and compares what is written back or why
 * they are refused. The schedule tests centre on its content, whose members lie among the
 * schedule's own and depend on "part". The engage tests centre on strictness: unknown members are
 * refused and "repost" is required. Each refusal is matched by its full message, so the order of
 * words listed in the enums matters too.
 */
#include "core/schedules.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::schedules;
namespace engagements = quorvel::core::engagements;

TEST(ScheduleRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["Schedule"] = json::schema_for<Schedule>();
  all["Status"] = json::schema_for<Status>();
  all["Engage"] = json::schema_for<Engage>();
  // The schemas go out as one indented text, so a changed description in schedules.hpp changes it
  // as much as a changed field does.
  quorvel::testing::expect_golden("packages/core/golden/schedules.schemas.json", all.dump(2) + "\n");
}

TEST(ScheduleRecords, write_the_content_in_place_and_every_member) {
  // A null in written means the text must come back exactly as it was given.
  struct Row {
    const char* text;
    const char* written;
  };
  // The first row has its members backwards, an unknown "later", and neither engagementId nor
  // error. It comes back in order, with both as null. The other two are already in written form,
  // one for a repost and one for a reaction.
  for (auto [text, written] : {
           Row{R"({"updatedAt":4,"createdAt":3,"status":"scheduled","dueAt":2,"text":"Well said!","part":"comment",)"
               R"("proposalId":"p","id":"s","later":{"a":1}})",
               R"({"id":"s","proposalId":"p","part":"comment","text":"Well said!","dueAt":2,"status":"scheduled",)"
               R"("engagementId":null,"error":null,"createdAt":3,"updatedAt":4})"},
           Row{R"({"id":"s","proposalId":"p","part":"repost","dueAt":2,"status":"done","engagementId":"e",)"
               R"("error":null,"createdAt":3,"updatedAt":4})",
               nullptr},
           Row{R"({"id":"s","proposalId":"p","part":"reaction","reaction":"love","dueAt":2,"status":"failed",)"
               R"("engagementId":null,"error":"Zezarir refused the key","createdAt":3,"updatedAt":4})",
               nullptr},
       }) {
    auto schedule = json::read<Schedule>(std::string_view(text));
    ASSERT_TRUE(schedule) << text << ": " << schedule.error().message;
    EXPECT_EQ(json::write_text(*schedule), written ? written : text);
  }
}

TEST(ScheduleRecords, refuse_what_breaks_a_reading_rule) {
  // The usual ending of a row, with its closing brace. Rows that break dueAt or status spell out
  // their own ending instead.
  const std::string rest = R"("dueAt":2,"status":"scheduled","createdAt":3,"updatedAt":4})";
  const std::string head = R"({"id":"s","proposalId":"p",)";
  struct Row {
    std::string text;
    const char* reason;
  };
  // "part" decides what else is needed: a reaction needs "reaction", a comment needs "text", a
  // repost neither. It is not inferred from the others, so a row holding both "reaction" and
  // "text" but no "part" is refused.
  for (const auto& [text, reason] : {
           Row{head + R"("part":"reaction","reaction":null,)" + rest, "invalid type: null, expected a string"},
           Row{head + R"("part":"reaction",)" + rest, "missing field `reaction`"},
           Row{head + R"("part":"comment",)" + rest, "missing field `text`"},
           Row{head + R"("reaction":"like","text":"t",)" + rest, "missing field `part`"},
           Row{head + R"("part":"reply","text":"t",)" + rest,
               "unknown variant `reply`, expected one of `reaction`, `repost`, `comment`"},
           Row{head + R"("part":"reaction","reaction":"wow",)" + rest,
               "unknown variant `wow`, expected one of `like`, `celebrate`, `support`, `love`, `insightful`, `funny`"},
           Row{head + R"("part":"repost","dueAt":2,"status":"canceled","createdAt":3,"updatedAt":4})",
               "unknown variant `canceled`, expected one of `scheduled`, `sending`, `done`, `failed`, `cancelled`"},
           Row{head + R"("part":"repost","dueAt":1.5,"status":"done","createdAt":3,"updatedAt":4})",
               "invalid type: floating point `1.5`, expected i64"},
           Row{head + R"("part":"repost","dueAt":"2","status":"done","createdAt":3,"updatedAt":4})",
               "invalid type: string \"2\", expected i64"},
           Row{head + R"("part":"repost","status":"done","createdAt":3,"updatedAt":4})", "missing field `dueAt`"},
       }) {
    auto r = json::read<Schedule>(std::string_view(text));
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().message, reason) << text;
  }
}

TEST(ScheduleRecords, read_an_engage_strictly_and_write_its_three_keys) {
  auto like = json::read<Engage>(R"({"reaction": "like", "repost": false})");
  ASSERT_TRUE(like) << like.error().message;
  // The comment was left out, yet its key is written as null.
  EXPECT_EQ(json::write_text(*like), R"({"reaction":"like","repost":false,"comment":null})");
  // The comment goes out as given, spaces and all, and even empty.
  Engage spaced{std::nullopt, true, "  Well said! "};
  EXPECT_EQ(json::write_text(spaced), R"({"reaction":null,"repost":true,"comment":"  Well said! "})");
  // An empty comment reads as an empty string, not as no comment.
  EXPECT_EQ(json::read<Engage>(R"({"comment": "", "repost": false})").value().comment, "");
  struct Row {
    const char* text;
    const char* reason;
  };
  for (auto [text, reason] : {
           Row{R"({"reaction": "like"})", "missing field `repost`"},
           Row{R"({"repost": false, "settle": true})", "unknown field `settle`, expected one of `reaction`, `repost`, `comment`"},
           Row{R"({"repost": false, "repost": true})", "duplicate field `repost`"},
           Row{R"({"repost": false, "reaction": "clap"})",
               "unknown variant `clap`, expected one of `like`, `celebrate`, `support`, `love`, `insightful`, `funny`"},
           Row{R"({"repost": null})", "invalid type: null, expected a boolean"},
       }) {
    auto r = json::read<Engage>(std::string_view(text));
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().message, reason) << text;
  }
  // Reads from an already parsed value instead of text. The missing comment becomes nullopt.
  EXPECT_EQ(json::read<Engage>(json::Value::parse(R"({"reaction": "support", "repost": true})")).value(),
            (Engage{engagements::Reaction::support, true, std::nullopt}));
}

}  // namespace
