/*
 * Checks how activity records pass between JSON text and C++ values: which members a read demands,
 * which it fills in, which inputs it refuses and with what message, and the exact text a write
 * gives back. Most cases start from one minimal activity text, which two helpers vary by adding,
 * replacing or removing a single member, so a refusal can be traced to that one change. Expected
 * messages and output are compared as whole strings, so member order and wording count as part of
 * the contract. The schemas are compared with a golden file.
 */
#include "core/activities.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::activities;

// The schemas are gathered into one object and compared as indented text with a closing newline,
// so an intended change to a record's schema has to be matched in the golden file.
TEST(ActivityRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["Activity"] = json::schema_for<Activity>();
  all["Target"] = json::schema_for<Target>();
  all["Counted"] = json::schema_for<Counted>();
  all["Engagement"] = json::schema_for<Engagement>();
  all["ReactionCount"] = json::schema_for<ReactionCount>();
  all["Kind"] = json::schema_for<Kind>();
  all["Importance"] = json::schema_for<Importance>();
  quorvel::testing::expect_golden("packages/core/golden/activities.schemas.json", all.dump(2) + "\n");
}

// The eight members an activity cannot go without.
constexpr const char* bare =
    R"({"id":"a1","leadId":"l1","leadUrl":"https://www.linkedin.com/in/ada","kind":"post",)"
    R"("url":"https://www.linkedin.com/feed/update/urn:li:activity:1","media":{"images":[]},"tags":[],)"
    R"("createdAt":1700000000000})";

// The bare activity with one more member, written before the others.
std::string with(const std::string& member) {
  // Cutting the first character drops the opening brace of the bare text, so `"leadTags":null`
  // gives `{"leadTags":null,"id":"a1",...}`. Joining text rather than editing a parsed object lets
  // a member such as `id` stand twice. The member must not be empty, or the result would begin
  // with `{,` and not be JSON.
  return std::string("{") + member + "," + std::string(bare).substr(1);
}

// The bare activity with one member set to a value, or taken out when the value is empty.
std::string changed(const std::string& key, const std::string& value) {
  // The value is itself JSON text, so a string has to bring its own quotes, as in `"Post"`, while
  // `null` sets a JSON null. Only the empty string removes the member. Since the activity is
  // parsed and dumped again, a number may be respelled on the way: `17e11` reaches the reader as
  // `1700000000000.0`.
  auto activity = json::Value::parse(bare);
  if (value.empty())
    activity.erase(key);
  else
    activity[key] = json::Value::parse(value);
  return activity.dump();
}

// The other fifteen members may be absent. They are still written, as null, except `leadTags`,
// which becomes an empty list; the absent `card` inside `media` is written as null too.
TEST(ActivityRecords, read_the_eight_required_members_and_write_all_twenty_three) {
  auto activity = json::read<Activity>(bare);
  // An assertion, not an expectation: it ends the test before the lines below use a result that
  // holds no activity.
  ASSERT_TRUE(activity) << activity.error().message;
  EXPECT_TRUE(activity->lead_tags.empty());
  EXPECT_EQ(json::write_text(*activity),
            R"({"id":"a1","leadId":"l1","leadName":null,"leadUrl":"https://www.linkedin.com/in/ada",)"
            R"("leadPicture":null,"leadStage":null,"leadTags":[],"kind":"post",)"
            R"("url":"https://www.linkedin.com/feed/update/urn:li:activity:1","text":null,"occurredAt":null,)"
            R"("target":null,"media":{"images":[],"card":null},"summary":null,"importance":null,"tags":[],)"
            R"("engagement":null,"createdAt":1700000000000,"settledAt":null,"snoozedUntil":null,)"
            R"("archivedAt":null,"proposalId":null,"proposalStatus":null})");
  EXPECT_EQ(json::write(*activity).size(), 23u);
}

TEST(ActivityRecords, keep_every_member_they_know_through_a_read_and_a_write) {
  // The members stand in the order the writer uses, because the output is compared with this very
  // text. Some values sit at the edges: a negative `occurredAt`, a `width` of 4294967295, the
  // largest unsigned 32-bit number, and nulls inside nested records.
  const std::string full =
      R"({"id":"a2","leadId":"l2","leadName":"Ada","leadUrl":"u","leadPicture":"p","leadStage":"warming",)"
      R"("leadTags":["Decision maker"],"kind":"comment","url":"c","text":"Agreed","occurredAt":-5,)"
      R"("target":{"url":"t","text":"Hiring","author":"Bo","authorPicture":null,"authorUrl":"https://x"},)"
      R"("media":{"images":[{"kind":"photo","url":"i","width":4294967295,"height":null}],)"
      R"("card":{"kind":"job","title":"Staff","subtitle":null,"url":null,"image":null}},)"
      R"("summary":"s","importance":"medium","tags":["ai"],)"
      R"("engagement":{"reactions":12,"comments":3,"shares":1,)"
      R"("kinds":[{"reaction":"like","count":10},{"reaction":"funny","count":2}],"countedAt":9},)"
      R"("createdAt":7,"settledAt":8,"snoozedUntil":9,"archivedAt":10,"proposalId":"p1","proposalStatus":"written"})";
  auto activity = json::read<Activity>(full);
  ASSERT_TRUE(activity) << activity.error().message;
  EXPECT_EQ(json::write_text(*activity), full);
  // Goes through a JSON value instead of text and compares the records themselves, so a member
  // lost on that path shows up as well.
  EXPECT_EQ(json::read<Activity>(json::write(*activity)).value(), *activity);
}

TEST(ActivityRecords, refuse_what_breaks_a_reading_rule) {
  // The text is an owning string because the helpers build it at run time; the reason can stay a
  // pointer to a literal.
  struct Row {
    std::string text;
    const char* reason;
  };
  // Absent and null are different things here: `leadTags` may be left out but not be null.
  // Integers are strict as well: `1.0` is refused although it is whole, and 9223372036854775808 is
  // one more than a signed 64-bit integer holds.
  for (const auto& [text, reason] : {
           Row{with(R"("leadTags":null)"), "invalid type: null, expected a sequence"},
           Row{changed("tags", ""), "missing field `tags`"},
           Row{changed("media", "null"), "invalid type: null, expected struct Media"},
           Row{changed("media", ""), "missing field `media`"},
           Row{changed("kind", R"("Post")"), "unknown variant `Post`, expected one of `post`, `comment`, `reaction`"},
           Row{changed("kind", R"("repost")"), "unknown variant `repost`, expected one of `post`, `comment`, `reaction`"},
           Row{with(R"("importance":"unjudged")"), "unknown variant `unjudged`, expected one of `high`, `medium`, `low`"},
           Row{changed("createdAt", "1.0"), "invalid type: floating point `1.0`, expected i64"},
           Row{changed("createdAt", "17e11"), "invalid type: floating point `1700000000000.0`, expected i64"},
           Row{changed("createdAt", "9223372036854775808"), "invalid value: integer `9223372036854775808`, expected i64"},
           Row{changed("leadId", "null"), "invalid type: null, expected a string"},
           Row{changed("tags", R"([1])"), "invalid type: integer `1`, expected a string"},
           // A member given twice is refused by the text reader, an unknown one too.
           Row{with(R"("id":"a0")"), "duplicate field `id`"},
           Row{with(R"("later":1,"later":2)"), "duplicate field `later`"},
           Row{with(R"("target":{})"), "missing field `url`"},
           Row{with(R"("engagement":{"reactions":1,"comments":0,"shares":0,"kinds":[]})"), "missing field `countedAt`"},
           Row{with(R"("engagement":{"reactions":1,"comments":0,"shares":0,"kinds":[{"reaction":null,"count":1}],"countedAt":1})"),
               "invalid type: null, expected a string"},
           Row{with(R"("engagement":{"reactions":1,"comments":0,"shares":0,"kinds":[{"reaction":"wow","count":1}],"countedAt":1})"),
               "unknown variant `wow`, expected one of `like`, `celebrate`, `support`, `love`, `insightful`, `funny`"},
           Row{with(R"("leadStage":"hot")"),
               "unknown variant `hot`, expected one of `new`, `warming`, `warm`, `invited`, `connected`, `messaged`, "
               "`converted`, `cold`, `abandoned`"},
           Row{"null", "invalid type: null, expected struct Activity"},
       }) {
    auto r = json::read<Activity>(std::string_view(text));
    // A row that reads without error ends the whole test here, since there would be no message to
    // compare; a wrong message is reported and the loop goes on.
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().message, reason) << text;
  }
}

TEST(ActivityRecords, skip_members_they_do_not_know_and_take_nulls_as_none) {
  // Unlike `leadTags`, these members accept null. Each text must write out exactly as the bare
  // activity does, which shows both that the unknown member is dropped, however deeply nested, and
  // that null equals absent.
  for (const std::string& text : {with(R"("later":{"deep":[1,{"x":null}]})"), with(R"("importance":null)"),
                                  with(R"("leadStage":null)"), with(R"("target":null,"engagement":null)")}) {
    auto r = json::read<Activity>(std::string_view(text));
    EXPECT_EQ(json::write_text(r.value()), json::write_text(json::read<Activity>(bare).value())) << text;
  }
  EXPECT_EQ(json::read<Activity>(changed("createdAt", "-5")).value().created_at, -5);
  // Held by value, so the target outlives the temporary activity it is taken from. Its `url` alone
  // is enough; the other four members are then written as null.
  auto target = json::read<Activity>(with(R"("target":{"url":"t"})")).value().target;
  ASSERT_TRUE(target);
  EXPECT_EQ(json::write_text(*target), R"({"url":"t","text":null,"author":null,"authorPicture":null,"authorUrl":null})");
}

TEST(ActivityRecords, write_the_counts_flat_in_their_order_whatever_order_they_came_in) {
  // The members come in reverse order, with an unknown one at each of the two levels, `extra` and
  // `x`. The written text follows the record's own order and has neither.
  auto activity = json::read<Activity>(
      with(R"("engagement":{"countedAt":9,"kinds":[{"count":2,"reaction":"love","x":1}],"shares":1,"extra":0,"comments":3,"reactions":4})"));
  ASSERT_TRUE(activity) << activity.error().message;
  EXPECT_EQ(json::write_text(*activity->engagement),
            R"({"reactions":4,"comments":3,"shares":1,"kinds":[{"reaction":"love","count":2}],"countedAt":9})");
}

}  // namespace
