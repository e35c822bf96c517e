/*
 * Tests the JSON side of the profile view records and of a few types from responses and review.
 * One test pins schemas, one reads, writes and reads again, and one checks the exact words of
 * refusals.
 */
#include "core/profile_views.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/cards.hpp"
#include "core/json/codec.hpp"
#include "core/responses.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::profile_views;

TEST(ProfileViewRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["Viewer"] = json::schema_for<Viewer>();
  all["Viewers"] = json::schema_for<Viewers>();
  all["ShownReply"] = json::schema_for<quorvel::core::responses::ShownReply>();
  all["Review"] = json::schema_for<quorvel::core::review::Review>();
  all["Recorded"] = json::schema_for<quorvel::core::review::Recorded>();
  quorvel::testing::expect_golden("packages/core/golden/profile_views.schemas.json", all.dump(2) + "\n");
}

// The input leaves out headline, which reads as unset and is written as null. Searching for
// headline and createdAt as one string checks both the null and that the two members are adjacent.
TEST(ProfileViewRecords, read_what_they_write_with_every_member_present) {
  auto viewers = json::read<Viewers>(
      R"({"leads":[{"lead":{"id":"l1","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/ada",)"
      R"("createdAt":1,"tagIds":[],"companyTagIds":[]},)"
      R"("views":[{"id":"v1","leadId":"l1","viewedAt":5,"precision":86400000,"createdAt":6}]}]})");
  ASSERT_TRUE(viewers) << viewers.error().message;
  auto written = json::write_any_text(*viewers);
  EXPECT_NE(written.find(R"("headline":null,"createdAt":6)"), std::string::npos) << written;
  auto again = json::read<Viewers>(std::string_view(written));
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(*again, *viewers);
}

// The viewers come from the extension as a tool's arguments: a member the record does not name is
// refused, as is a time that is not a whole number.
TEST(ProfileViewRecords, refuse_a_viewer_the_record_does_not_describe) {
  struct Row {
    const char* text;
    const char* reason;
  };
  // Each text has a single fault, so the message can only be about that one. The whole message is
  // compared, so rewording an error in the reader breaks these rows.
  for (auto [text, reason] : {
           Row{R"({"profile":"p","viewedAt":1,"precision":1,"seen":true})",
               "unknown field `seen`, expected one of `profile`, `headline`, `viewedAt`, `precision`"},
           Row{R"({"profile":"p","viewedAt":1})", "missing field `precision`"},
           Row{R"({"profile":"p","viewedAt":1.5,"precision":1})", "invalid type: floating point `1.5`, expected i64"},
       }) {
    auto r = json::read<Viewer>(std::string_view(text));
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().message, reason) << text;
  }
  // Both urn and text are present here, so only the extra member can cause the refusal. With two
  // known members the message joins them with "or" instead of listing them after "one of".
  auto shown = json::read<quorvel::core::responses::ShownReply>(R"({"urn":"u","text":"t","by":"x"})");
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error().message, "unknown field `by`, expected `urn` or `text`");
}

}  // namespace
