#include "remote/review.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace quorvel::remote::review {
namespace {

using json = nlohmann::ordered_json;
using testing::Recorded;
using testing::Reply;

constexpr auto cards_path = "/v1/orgs/o1/activities/cards";
// The write's path matters only in that the fixture's route and its post agree on it; the reading
// under test does not depend on it.
constexpr auto write_path = "/v1/orgs/o1/engaged";

// An activity as the server sends it, with only its required members.
json activity(const std::string& id) {
  return {{"id", id},       {"leadId", "l1"}, {"leadUrl", "https://www.linkedin.com/in/ada"},
          {"kind", "post"}, {"url", "https://www.linkedin.com/feed/update/" + id},
          {"media", {{"images", json::array()}}}, {"tags", json::array()}, {"createdAt", 1}};
}

// Sets the member whether or not the activity has it already, so it serves both for an unknown
// member and for a bad value in a known one.
json activity_with(const std::string& id, const std::string& key, json value) {
  json out = activity(id);
  out[key] = std::move(value);
  return out;
}

// Erasing a member that is not there changes nothing: "leadTags" is not among those `activity`
// writes, so that case states that the member may be missing.
json activity_without(const std::string& id, const std::string& key) {
  json out = activity(id);
  out.erase(key);
  return out;
}

json answer_of(std::vector<json> activities) { return json{{"activities", std::move(activities)}}; }

// The card look-up answers a card for each id asked, in the asked order.
Reply cards_for(const Recorded& request) {
  // Started as an array so that a request without ids would still be answered with [] and not
  // null.
  json cards = json::array();
  const json asked = json::parse(request.body);
  for (const auto& id : asked.at("ids")) {
    cards.push_back({{"activity", activity(id.get<std::string>())},
                     {"schedules", json::array()},
                     {"engagements", json::array()},
                     {"responses", json::array()}});
  }
  return Reply::json(200, json{{"cards", std::move(cards)}}.dump());
}

class AnswerCardsTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  void SetUp() override {
    start(R"({"token":"t","org":"o1"})");
    // Set for the whole fixture; a test that wants the look-up to fail puts its own route on the
    // same path afterwards.
    fake().handle(cards_path, &cards_for);
  }

  // A write whose answer is the given text, then the cards of the activities it names.
  quorvel::core::Result<std::vector<std::string>> cards_after(const std::string& answer) {
    fake().route("POST", write_path, Reply::json(200, answer));
    // Drops the requests of the sign-in and of earlier cases in the same test, so `card_requests`
    // sees those of this answer alone.
    fake().forget_requests();
    auto scope = state()->scope().value();
    // Runs the coroutine to its end, so by the time this returns the requests can be counted.
    return testing::run_task(state()->executor, written_cards(scope));
  }

  std::vector<Recorded> card_requests() {
    std::vector<Recorded> out;
    for (auto& r : fake().requests())
      if (r.target == cards_path) out.push_back(r);
    return out;
  }

 private:
  // Static and with the scope by value, so the coroutine's frame holds what it needs without
  // leaning on the fixture or the caller's local.
  static Task<std::vector<std::string>> written_cards(cloud::Scope scope) {
    const json body = json::object();
    // An answer that does not read leaves here, before any card is asked for; the tests of bad
    // shapes rest on this.
    QV_CO_TRY(auto answer, co_await post<NamedActivities>(scope, "/engaged", body));
    QV_CO_TRY(auto cards, co_await answer_cards(scope, answer));
    std::vector<std::string> ids;
    for (const auto& card : cards) ids.push_back(card.activity.id);
    co_return ids;
  }
};

TEST_F(AnswerCardsTest, reads_the_answers_activities_whole_and_answers_their_cards_in_its_order) {
  struct Case {
    const char* what;
    json answer;
    std::vector<std::string> ids;
  };
  // The cases of unknown members and missing lead tags show that reading whole activities still
  // lets the server add members or leave out optional ones.
  const Case cases[] = {
      {"in the server's order", answer_of({activity("a2"), activity("a1")}), {"a2", "a1"}},
      {"a member beside activities", json{{"activities", {activity("a1")}}, {"next", nullptr}}, {"a1"}},
      {"an activity's member of no record", answer_of({activity_with("a1", "colour", "red")}), {"a1"}},
      {"no lead tags", answer_of({activity_without("a1", "leadTags")}), {"a1"}},
      {"an importance", answer_of({activity_with("a1", "importance", "low")}), {"a1"}},
  };
  for (const Case& c : cases) {
    auto found = cards_after(c.answer.dump());
    ASSERT_TRUE(found.ok()) << c.what << ": " << found.error().message;
    EXPECT_EQ(found.value(), c.ids) << c.what;
    // One request for the whole answer, however many activities it names, as long as they fit in
    // one chunk.
    ASSERT_EQ(card_requests().size(), 1u) << c.what;
    // Compared as text, so the order of the ids in the request is checked too: the first case must
    // send {"ids":["a2","a1"]}.
    EXPECT_EQ(card_requests()[0].body, (json{{"ids", c.ids}}.dump())) << c.what;
  }
}

// An empty list is a good answer, unlike a missing or null one: it succeeds with no cards and no
// look-up.
TEST_F(AnswerCardsTest, no_activities_ask_for_no_cards) {
  auto found = cards_after(R"({"activities":[]})");
  ASSERT_TRUE(found.ok()) << found.error().message;
  EXPECT_TRUE(found.value().empty());
  EXPECT_TRUE(card_requests().empty());
}

TEST_F(AnswerCardsTest, an_answer_of_another_shape_fails_whole_and_asks_for_no_cards) {
  // Read through the API call form: every shape it cannot read fails with its status.
  constexpr auto read_failure = "the server answered 200 OK in an unexpected shape";
  // Text that breaks the strict reading ends in the same sentence as a wrong shape; the two names
  // only tell the cases apart.
  constexpr auto text_failure = read_failure;
  struct Case {
    const char* what;
    std::string answer;
    const char* failure;  // a prefix of the sentence
  };
  // In the case of a kind of no list the first activity is good and the second is not, which shows
  // that no part of such an answer is used.
  const Case cases[] = {
      {"an empty object", "{}", read_failure},
      {"activities null", R"({"activities":null})", read_failure},
      {"a string", R"("activities")", read_failure},
      {"a number", "7", read_failure},
      {"null", "null", read_failure},
      {"the record as an array", json::array({json::array({activity("a1")})}).dump(), read_failure},
      {"a kind of no list", answer_of({activity("a1"), activity_with("a2", "kind", "video")}).dump(), read_failure},
      {"an importance of no list", answer_of({activity_with("a1", "importance", "urgent")}).dump(), read_failure},
      {"no media", answer_of({activity_without("a1", "media")}).dump(), read_failure},
      {"no tags", answer_of({activity_without("a1", "tags")}).dump(), read_failure},
      {"lead tags null", answer_of({activity_with("a1", "leadTags", nullptr)}).dump(), read_failure},
      {"activities given twice",
       R"({"activities":[],"activities":)" + json::array({activity("a1")}).dump() + "}", text_failure},
      {"text after the answer", answer_of({activity("a1")}).dump() + " {}", text_failure},
  };
  for (const Case& c : cases) {
    auto found = cards_after(c.answer);
    ASSERT_FALSE(found.ok()) << c.what;
    // Only the start is compared, so the message may go on with details.
    EXPECT_TRUE(found.error().message.starts_with(c.failure)) << c.what << ": " << found.error().message;
    EXPECT_TRUE(card_requests().empty()) << c.what;
  }
  // The session outlives an answer it could not read.
  EXPECT_TRUE(cloud().signed_in());
}

TEST_F(AnswerCardsTest, many_activities_are_looked_up_100_at_a_time_and_joined_in_chunk_order) {
  std::vector<json> activities;
  std::vector<std::string> ids;
  // 250 ids fill two chunks and half of a third, so both full chunks and a short last one are
  // covered.
  for (int i = 0; i < 250; ++i) {
    ids.push_back("a" + std::to_string(i));
    activities.push_back(activity(ids.back()));
  }
  auto found = cards_after(answer_of(activities).dump());
  ASSERT_TRUE(found.ok()) << found.error().message;
  // The ids must come back as a0 to a249, even if the chunks' answers arrive in another order.
  EXPECT_EQ(found.value(), ids);
  std::vector<std::size_t> sizes;
  for (const auto& r : card_requests()) sizes.push_back(json::parse(r.body).at("ids").size());
  // Sorted because the chunks are asked for a few at once, so their requests may be recorded in
  // any order.
  std::ranges::sort(sizes);
  EXPECT_EQ(sizes, (std::vector<std::size_t>{50, 100, 100}));
}

TEST_F(AnswerCardsTest, a_failing_card_request_fails_with_its_sentence) {
  // Only the look-up is refused; the write before it still answers 200, so the failure can come
  // from nowhere else.
  fake().route("POST", cards_path, Reply::refusal(401, "expired"));
  auto found = cards_after(answer_of({activity("a1")}).dump());
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error().message, "expired");
  // The 401 ends the session, whereas an answer of an unexpected shape leaves it signed in.
  EXPECT_FALSE(cloud().signed_in());
}

}  // namespace
}  // namespace quorvel::remote::review
