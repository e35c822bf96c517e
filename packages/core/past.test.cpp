/*
 * Checks how a lead's feed and earlier activities are read, and how the feed is trimmed. The
 * helpers at the top give valid JSON for one activity, proposal and engagement, which the tests
 * splice into larger texts so that the outcome turns on the part under test. The trimming test
 * needs no JSON: it builds activities from ids and compares the ids that remain, in order.
 */
#include "core/past.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/json/codec.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::past;
using quorvel::core::activities::Activity;

// The id is pasted in as it is, so it must hold no quote or backslash.
std::string activity_json(const std::string& id) {
  return R"({"id":")" + id +
         R"(","leadId":"l1","leadUrl":"https://www.linkedin.com/in/ada","kind":"post","url":"u","media":{"images":[]},"tags":[],"createdAt":1})";
}

const std::string proposal_json =
    R"({"id":"p1","activityId":"a1","kind":"comment","status":"written","choices":[],"suggestion":null,)"
    R"("error":null,"createdAt":1,"updatedAt":2})";
const std::string engagement_json =
    R"({"id":"e1","activityId":"a1","part":"reaction","reaction":"like","linkedinUrn":null,"source":"manual",)"
    R"("madeAt":3,"undoneAt":null,"createdAt":4})";

TEST(PastRecords, read_an_earlier_activity_with_or_without_its_proposal) {
  struct Row {
    std::string text;
    bool has_proposal;
  };
  // A proposal that is absent and one that is null both read as none. The second row also puts
  // activity last, and the third adds an unknown "lead" key, to show that neither order nor extra
  // keys matter.
  for (const auto& [text, has_proposal] : {
           Row{R"({"activity":)" + activity_json("a1") + R"(,"engagements":[]})", false},
           Row{R"({"engagements":[],"proposal":null,"activity":)" + activity_json("a1") + "}", false},
           Row{R"({"activity":)" + activity_json("a1") + R"(,"proposal":)" + proposal_json + R"(,"engagements":[)" +
                   engagement_json + R"(],"lead":{"name":"Ada"}})",
               true},
       }) {
    auto past = json::read<Past>(std::string_view(text));
    ASSERT_TRUE(past) << text << ": " << past.error().message;
    EXPECT_EQ(past->proposal.has_value(), has_proposal) << text;
    EXPECT_EQ(past->activity.id, "a1");
  }
}

TEST(PastRecords, refuse_a_missing_or_repeated_member_and_fail_the_whole_list_for_one_entry) {
  struct Row {
    std::string text;
    const char* reason;
  };
  // A good entry placed before the faulty one, so the failure can come only from the second, and
  // the first is seen not to survive as a partial list.
  const std::string ok_entry = R"({"activity":)" + activity_json("a1") + R"(,"engagements":[]})";
  // The repeated keys are refused whether their values differ, as with a1 and a2, or are the same
  // empty array.
  for (const auto& [text, reason] : {
           Row{R"({"past":[)" + ok_entry + R"(,{"activity":)" + activity_json("a2") + "}]}",
               "missing field `engagements`"},
           Row{R"({"past":[{"activity":)" + activity_json("a1") + R"(,"activity":)" + activity_json("a2") +
                   R"(,"engagements":[]}]})",
               "duplicate field `activity`"},
           Row{R"({"past":[],"past":[]})", "duplicate field `past`"},
           Row{R"({"items":[]})", "missing field `past`"},
       }) {
    auto list = json::read<PastList>(std::string_view(text));
    ASSERT_FALSE(list) << text;
    EXPECT_EQ(list.error().message, reason) << text;
  }
}

TEST(PastRecords, read_the_feed_without_its_paging) {
  auto feed = json::read<Feed>(R"({"activities":[)" + activity_json("a1") + "," + activity_json("a2") +
                               R"(],"next":"cursor"})");
  // The "next" key is no member of Feed and is passed over.
  ASSERT_TRUE(feed) << feed.error().message;
  ASSERT_EQ(feed->activities.size(), 2u);
  EXPECT_EQ(feed->activities[1].id, "a2");
  // A missing list is an error and is not taken for an empty feed.
  EXPECT_EQ(json::read<Feed>(R"({"next":null})").error().message, "missing field `activities`");
  EXPECT_EQ(json::read<Feed>(R"({"activities":[],"activities":[]})").error().message,
            "duplicate field `activities`");
}

std::vector<Activity> feed_of(const std::vector<std::string>& ids) {
  std::vector<Activity> feed;
  // Only the id is set, as trim_feed compares nothing else; the other members keep their defaults.
  for (const auto& id : ids) feed.push_back(Activity{.id = id});
  return feed;
}

// Both ends are included: numbered(2, 41) gives a2 to a41, forty ids.
std::vector<std::string> numbered(int from, int to) {
  std::vector<std::string> ids;
  for (int i = from; i <= to; ++i) ids.push_back("a" + std::to_string(i));
  return ids;
}

TEST(PastRecords, trim_the_feed_to_forty_without_the_answered_activity) {
  struct Row {
    const char* name;
    std::vector<std::string> feed;
    std::vector<std::string> kept;
  };
  // Forty-one is what feed_asked requests, so leaving out the answered one gives exactly
  // feed_kept.
  auto answered_first = numbered(1, 41);
  answered_first[0] = "answered";
  auto twice = numbered(1, 5);
  // The feed is now a1, answered, a3, answered, a5, so both copies must go and the rest must close
  // up in order.
  twice[1] = twice[3] = "answered";
  // In the first row a41 is kept because the answered one gave up its place; in the second nothing
  // is left out, so a41 falls beyond the limit of 40.
  for (const auto& [name, feed, kept] : {
           Row{"the answered one is the newest of 41", answered_first, numbered(2, 41)},
           Row{"the answered one is not among 41", numbered(1, 41), numbered(1, 40)},
           Row{"the answered one listed twice", twice, {"a1", "a3", "a5"}},
           Row{"only the answered one", {"answered"}, {}},
           Row{"an empty feed", {}, {}},
       }) {
    std::vector<std::string> ids;
    for (const auto& activity : trim_feed(feed_of(feed), "answered")) ids.push_back(activity.id);
    EXPECT_EQ(ids, kept) << name;
  }
}

}  // namespace
