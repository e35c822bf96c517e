/*
 * Feeds small JSON texts to the review records and compares the values, the written text or the
 * refusal message. The helpers members, lists and card build those texts from shared fragments, so
 * one activity, "a1", runs through most of the tests in different wrappings. Tests with a table of
 * rows pair each bad text with its exact message, so a change of wording in the JSON reader shows
 * up here as well as a change in a record. The first test hands the schemas to expect_golden.
 */
#include "core/review.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::review;

// A field added, renamed or re-described in one of these records changes its schema, and with it
// the text handed to expect_golden.
TEST(ReviewRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["ActivityCard"] = json::schema_for<ActivityCard>();
  all["CardPage"] = json::schema_for<CardPage>();
  all["Shelf"] = json::schema_for<Shelf>();
  all["SchedulePage"] = json::schema_for<SchedulePage>();
  all["FeedQuery"] = json::schema_for<FeedQuery>();
  all["FeedPage"] = json::schema_for<FeedPage>();
  all["ImportanceCounts"] = json::schema_for<ImportanceCounts>();
  all["ProposalPage"] = json::schema_for<ProposalPage>();
  all["Count"] = json::schema_for<Count>();
  all["ToReview"] = json::schema_for<ToReview>();
  quorvel::testing::expect_golden("packages/core/golden/review.schemas.json", all.dump(2) + "\n");
}

// An activity's members, without its braces, with a card under its media whose kind is given.
std::string members(const std::string& card_kind = R"("job")") {
  // card_kind is pasted in as raw JSON, so a plain word must bring its own quotes. That lets a
  // caller pass an object such as {"job":{}} in the same place.
  return R"("id":"a1","leadId":"l1","leadUrl":"u","kind":"comment","url":"x",)"
         R"("media":{"images":[{"kind":"photo","url":"i"}],"card":{"kind":)" +
         card_kind + R"(,"title":"Staff"}},"tags":[],"createdAt":1)";
}

// Three members without outer braces or a trailing comma; whoever joins them adds both. Optional
// members such as engagementId and undoneAt are left out, so a written card shows them as null.
const std::string lists =
    R"("schedules":[{"id":"s","proposalId":"p","part":"repost","dueAt":2,"status":"scheduled","createdAt":3,"updatedAt":4}],)"
    R"("engagements":[{"id":"e","activityId":"a1","part":"repost","source":"manual","madeAt":8,"createdAt":9}],)"
    R"("responses":[])";

// Nests the activity in braces of its own, while the lists stay beside it at the top level.
std::string card(const std::string& activity = members()) {
  return R"({"activity":{)" + activity + "}," + lists + "}";
}

// The input puts the lists before the activity, adds an unknown member and omits the proposal.
// Writing restores the fixed order activity, proposal, schedules, engagements, responses, drops
// "later" and gives the proposal as null.
TEST(ReviewRecords, read_a_card_and_write_its_five_members_in_order) {
  auto read = json::read<ActivityCard>(R"({"later":{"x":1},)" + lists + R"(,"activity":{)" + members() + "}}");
  // A failed ASSERT leaves the test at once, so *read below is reached only when there is a value.
  ASSERT_TRUE(read) << read.error().message;
  auto text = json::write_text(*read);
  EXPECT_TRUE(text.starts_with(R"({"activity":{"id":"a1",)")) << text;
  EXPECT_TRUE(text.find(R"("proposalStatus":null},"proposal":null,"schedules":[{"id":"s",)") != std::string::npos) << text;
  EXPECT_TRUE(text.ends_with(R"("undoneAt":null,"createdAt":9}],"responses":[]})")) << text;
  EXPECT_TRUE(text.find("later") == std::string::npos);
  // What was written must read back as an equal card, so no compared field is lost on the way.
  EXPECT_EQ(json::read<ActivityCard>(json::write(*read)).value(), *read);
}

TEST(ReviewRecords, refuse_a_card_that_lacks_a_list_or_repeats_a_member) {
  // The text is a std::string because rows are joined at run time; the reasons are literals and
  // can stay pointers.
  struct Row {
    std::string text;
    const char* reason;
  };
  for (const auto& [text, reason] : {
           // An empty list is accepted but a missing one is not: this row fails for "responses"
           // alone, although its other two lists are empty.
           Row{R"({"activity":{)" + members() + R"(},"schedules":[],"engagements":[]})", "missing field `responses`"},
           Row{R"({"schedules":[],"engagements":[],"responses":[]})", "missing field `activity`"},
           Row{R"({"activity":{)" + members() + R"(},"schedules":[],"engagements":[],"responses":[],"schedules":[]})",
               "duplicate field `schedules`"},
           Row{R"({"activity":{)" + members() + R"(},"proposal":"p1","schedules":[],"engagements":[],"responses":[]})",
               "invalid type: string \"p1\", expected struct Proposal"},
           // A fault deep in one record refuses the whole card.
           Row{card(members(R"({"job":null,"article":null})")),
               "invalid type: map, expected a kind word, or an object of one kind word holding null"},
       }) {
    auto r = json::read<ActivityCard>(std::string_view(text));
    // Leaves the whole test, not just this row, so the rows after an accepted text are not tried.
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().message, reason) << text;
  }
}

// In an action's answer the activity's own members lie beside the lists, with no "activity"
// wrapper. Both shapes hold the same data, so the card made from the flat one must equal the card
// read from the nested one.
TEST(ReviewRecords, read_an_action_answer_flat_into_the_card_it_stands_for) {
  auto acted = json::read<Acted>("{" + members() + "," + lists + R"(,"proposal":null})");
  ASSERT_TRUE(acted) << acted.error().message;
  auto expected = json::read<ActivityCard>(card()).value();
  // The value is given up to card() as an rvalue, so acted is not used after this line.
  EXPECT_EQ(std::move(*acted).card(), expected);
  // The activity nested as a card holds it is not an action's answer: its members are missing.
  EXPECT_EQ(json::read<Acted>(card()).error().message, "missing field `id`");
  // Flat or nested, a missing list is still refused.
  EXPECT_EQ(json::read<Acted>("{" + members() + R"(,"schedules":[],"engagements":[]})").error().message,
            "missing field `responses`");
}

TEST(ReviewRecords, take_a_kind_holding_an_empty_object_only_in_an_action_answer) {
  // The card kind becomes {"job":{}}, which must come out the same as the plain word "job" used by
  // card() below.
  const std::string unit = members(R"({"job":{}})");
  auto acted = json::read<Acted>("{" + unit + "," + lists + "}");
  ASSERT_TRUE(acted) << acted.error().message;
  EXPECT_EQ(std::move(*acted).card(), json::read<ActivityCard>(card()).value());
  std::string photo = "{" + members() + "," + lists + "}";
  // Swaps the image's kind, the first and only match, for the object form. The length 14 is that
  // of "kind":"photo" with its quotes: 6 + 1 + 7. Were the fragment absent, find would give npos
  // and replace would throw.
  photo.replace(photo.find(R"("kind":"photo")"), 14, R"("kind":{"photo":{}})");
  EXPECT_TRUE(json::read<Acted>(photo)) << photo;
  // Everywhere else the form is refused, and with it the whole answer.
  EXPECT_FALSE(json::read<ActivityCard>(card(unit)));
  EXPECT_FALSE(json::read<Cards>(R"({"cards":[)" + card(unit) + "]}"));
  EXPECT_FALSE(json::read<ReviewCards>(R"({"cards":[)" + card(unit) + "]}"));
  // Here the activity stands directly in the page's list, without a card around it.
  EXPECT_FALSE(json::read<FeedPage>(R"({"activities":[{)" + unit + "}]}"));
  // And in an action's answer nothing else stands in for null.
  for (const char* kind : {R"({"job":{"x":1}})", R"({"job":[]})", R"({})", R"({"Job":{}})", R"({"job":{},"article":{}})"}) {
    std::string text = "{" + members(kind) + "," + lists + "}";
    EXPECT_FALSE(json::read<Acted>(text)) << text;
  }
}

TEST(ReviewRecords, read_the_server_pages_and_write_the_pages_they_answer) {
  // "total" is not a member of the record and is skipped; "next" is absent and reads as empty.
  auto shelf = json::read<ReviewCards>(R"({"cards":[)" + card() + R"(],"total":4})");
  ASSERT_TRUE(shelf) << shelf.error().message;
  EXPECT_FALSE(shelf->next);
  EXPECT_EQ(json::read<ReviewCards>(R"({"next":"a2"})").error().message, "missing field `cards`");
  // A repeated member is refused even when its second value is null.
  EXPECT_EQ(json::read<ReviewCards>(R"({"cards":[],"next":"a","next":null})").error().message, "duplicate field `next`");
  // An empty page still writes both members, so a client finds "next" whether or not there is
  // another page.
  EXPECT_EQ(json::write_text(CardPage{}), R"({"activities":[],"next":null})");
  EXPECT_EQ(json::read<Cards>(R"({"card":[]})").error().message, "missing field `cards`");
  EXPECT_EQ(json::read<Engagements>(R"({"engagements":[],"total":0})").value().engagements.size(), 0u);

  auto schedules = json::read<ServerSchedulePage>(R"({"schedules":[],"activities":[{)" + members() + R"(}],"x":1})");
  ASSERT_TRUE(schedules) << schedules.error().message;
  EXPECT_EQ(json::read<ServerSchedulePage>(R"({"schedules":[]})").error().message, "missing field `activities`");
  // A schedule whose activity is not known. It must be written with "activity":null rather than
  // without that key.
  ScheduleCard orphan{json::read<quorvel::core::schedules::Schedule>(
                          R"({"id":"s","proposalId":"p","part":"repost","dueAt":2,"status":"done","createdAt":3,"updatedAt":4})")
                          .value(),
                      std::nullopt};
  EXPECT_EQ(json::write_text(SchedulePage{{orphan}, std::nullopt}),
            R"({"schedules":[{"schedule":{"id":"s","proposalId":"p","part":"repost","dueAt":2,"status":"done",)"
            R"("engagementId":null,"error":null,"createdAt":3,"updatedAt":4},"activity":null}],"next":null})");

  auto feed = json::read<FeedPage>(R"({"later":[],"activities":[{)" + members() + "}]}");
  ASSERT_TRUE(feed) << feed.error().message;
  auto text = json::write_text(*feed);
  // "proposalStatus" is the activity's last member, so this ending shows that nothing follows it
  // except the page's own "next".
  EXPECT_TRUE(text.starts_with(R"({"activities":[{"id":"a1",)") && text.ends_with(R"("proposalStatus":null}],"next":null})"))
      << text;
  EXPECT_EQ(json::read<FeedPage>(R"({"next":null})").error().message, "missing field `activities`");
}

// The query refuses unknown members, while the counts skip them: "limit" fails below, but "total"
// passes.
TEST(ReviewRecords, read_a_feed_query_strictly_and_counts_by_importance) {
  EXPECT_EQ(json::read<FeedQuery>("{}").value(), FeedQuery{});
  auto query = json::read<FeedQuery>(R"({"from":"a9","importance":"high","leadIds":["a1","b2"],"kind":"post"})");
  ASSERT_TRUE(query) << query.error().message;
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(query->lead_ids, (std::vector<std::string>{"a1", "b2"}));
  // Null means no filter for these three members. "leadIds" differs: it may be left out, but null
  // is refused, as a row below shows.
  EXPECT_TRUE(json::read<FeedQuery>(R"({"kind":null,"importance":null,"from":null})"));
  struct Row {
    const char* text;
    const char* reason;
  };
  for (auto [text, reason] : {
           Row{R"({"limit":5})", "unknown field `limit`, expected one of `kind`, `leadIds`, `importance`, `from`"},
           Row{R"({"kind":"Post"})", "unknown variant `Post`, expected one of `post`, `comment`, `reaction`"},
           Row{R"({"importance":"urgent"})", "unknown variant `urgent`, expected one of `high`, `medium`, `low`"},
           Row{R"({"importance":2})", "invalid type: integer `2`, expected a string"},
           Row{R"({"leadIds":null})", "invalid type: null, expected a sequence"},
           Row{R"({"leadIds":[1]})", "invalid type: integer `1`, expected a string"},
           Row{R"({"from":"a","from":"b"})", "duplicate field `from`"},
       }) {
    auto r = json::read<FeedQuery>(std::string_view(text));
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().message, reason) << text;
  }
  // Given out of order with an extra total of 9, the counts are written as high 3, medium 2, low 1
  // and the total is gone. A missing count is an error, not zero.
  auto counts = json::read<ImportanceCounts>(R"({"low":1,"total":9,"medium":2,"high":3})");
  ASSERT_TRUE(counts) << counts.error().message;
  EXPECT_EQ(json::write_text(*counts), R"({"high":3,"medium":2,"low":1})");
  EXPECT_EQ(json::read<ImportanceCounts>(R"({"high":3,"medium":2})").error().message, "missing field `low`");
}

}  // namespace
