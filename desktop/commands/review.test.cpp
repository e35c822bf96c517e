/*
 * Runs the review commands against a fake server and checks three things: the exact requests sent,
 * the answer given back and the changes announced. Each test starts the application through the
 * fixture, sets replies on fake routes, then calls a command by name or runs a service or remote
 * task directly. The replies of one route are used up in order, so the order of calls within a
 * test matters. A 401 reply ends the session for the rest of its test, which is why such replies
 * come last. The helpers come in pairs, one for what the server sends and one for what the
 * application writes back.
 */
#include "commands/all.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "transport/cloud.hpp"
#include "headless_app.hpp"
#include "remote/proposals.hpp"
#include "remote/review.hpp"
#include "schedule/local_time.hpp"
#include "state/engagements.hpp"
#include "state/review.hpp"

#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace quorvel::commands {
namespace {

using json = nlohmann::ordered_json;
using testing::Recorded;
using testing::Reply;

// What a command answers once the session is gone. It differs from the server's own 401 sentence,
// "expired" in these tests, so the two cases can be told apart.
constexpr auto signed_out = "You're signed out. Sign in again.";
// The look-up by ids, a POST with the ids in its body. The shelves are read from another path,
// /review/cards, with GET.
constexpr auto cards_path = "/v1/orgs/o1/activities/cards";

// An activity as the server sends it, with only its required members, of the given kind.
json activity(const std::string& id, const std::string& kind = "post") {
  // Members such as text, summary and proposalId are left out, so each test that uses this also
  // checks that their absence is accepted. Tests that need one of them add it to the result.
  return {{"id", id},         {"leadId", "l1"}, {"leadUrl", "https://www.linkedin.com/in/ada"},
          {"kind", kind},     {"url", "https://www.linkedin.com/feed/update/" + id},
          {"media", {{"images", json::array()}}}, {"tags", json::array()}, {"createdAt", 1}};
}

// The same activity as the application writes it back: every member, in order.
json written_activity(const std::string& id, const std::string& kind = "post") {
  // An absent member comes back as null, apart from leadTags, which comes back as an empty array.
  // Objects of ordered_json are equal only if their members stand in the same order, so moving a
  // member here fails the comparisons.
  return {{"id", id},           {"leadId", "l1"},        {"leadName", nullptr},   {"leadUrl", "https://www.linkedin.com/in/ada"},
          {"leadPicture", nullptr}, {"leadStage", nullptr}, {"leadTags", json::array()}, {"kind", kind},
          {"url", "https://www.linkedin.com/feed/update/" + id}, {"text", nullptr}, {"occurredAt", nullptr},
          {"target", nullptr}, {"media", {{"images", json::array()}, {"card", nullptr}}}, {"summary", nullptr},
          {"importance", nullptr}, {"tags", json::array()}, {"engagement", nullptr}, {"createdAt", 1},
          {"settledAt", nullptr}, {"snoozedUntil", nullptr}, {"archivedAt", nullptr}, {"proposalId", nullptr},
          {"proposalStatus", nullptr}};
}

// Leaves out linkedinUrn and undoneAt, which the written form below carries as null.
const json an_engagement = {{"id", "e1"},     {"activityId", "a1"}, {"part", "comment"}, {"text", "Well said!"},
                            {"source", "manual"}, {"madeAt", 5},       {"createdAt", 6}};
// Keeps linkedinUrn between text and source, and undoneAt before createdAt, because the comparison
// depends on the order.
const json written_engagement = {{"id", "e1"},         {"activityId", "a1"}, {"part", "comment"},
                                 {"text", "Well said!"}, {"linkedinUrn", nullptr}, {"source", "manual"},
                                 {"madeAt", 5},          {"undoneAt", nullptr},    {"createdAt", 6}};

// The server's card has no proposal member; written_card expects it back as null, in second place.
// The engagements are passed in the server's form here and in the written form there.
json card(const std::string& id, const std::string& kind = "post", json engagements = json::array()) {
  return {{"activity", activity(id, kind)}, {"schedules", json::array()}, {"engagements", std::move(engagements)},
          {"responses", json::array()}};
}

// Takes the same id and kind as card, so that a test can build the reply and the expected answer
// from the same arguments.
json written_card(const std::string& id, const std::string& kind = "post", json engagements = json::array()) {
  return {{"activity", written_activity(id, kind)}, {"proposal", nullptr}, {"schedules", json::array()},
          {"engagements", std::move(engagements)}, {"responses", json::array()}};
}

// An action's answer: the activity's members at the top, beside the card's other members.
json acted(const std::string& id) {
  // Starts from the activity itself instead of nesting it under "activity" as card does. A nested
  // answer to an action is refused, as the wake_activity case further down shows.
  json out = activity(id);
  out["proposal"] = nullptr;
  out["schedules"] = json::array();
  out["engagements"] = json::array();
  out["responses"] = json::array();
  return out;
}

// An empty vector gives {"cards":[]}, the server's way of saying that it knows none of the asked
// ids.
Reply cards_reply(std::vector<json> cards) { return Reply::json(200, json{{"cards", std::move(cards)}}.dump()); }

// Counts from zero: ids(3) gives a0, a1 and a2. The ids are distinct, so a lost or doubled one
// shows up in a comparison.
std::vector<std::string> ids(std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back("a" + std::to_string(i));
  return out;
}

// Joins method and target, as in "GET /v1/orgs/o1/feed?limit=50". The target includes the query,
// so a comparison also fixes the order and the encoding of the parameters.
std::vector<std::string> targets(const std::vector<Recorded>& requests) {
  std::vector<std::string> out;
  for (const auto& r : requests) out.push_back(r.method + " " + r.target);
  return out;
}

// Holds the running application for one test. start must come first, because the other helpers
// reach into the state that it sets up.
class ReviewTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  // The default session belongs to organisation o1, which is where the /v1/orgs/o1 in the expected
  // paths comes from. Passing std::nullopt starts the application signed out.
  void start(std::optional<std::string> session = R"({"token":"t","org":"o1"})") { AppHarness::start(std::move(session)); }
  // Takes the value unchecked, so it is for tests that are signed in at that point.
  cloud::Scope scope() { return state()->scope().value(); }
  template <class T>
  T run(Task<T> task) {
    // For tasks that must succeed, since it unwraps the result at once. A test that expects an
    // error uses attempt and looks at the result itself.
    return testing::run_task(state()->executor, std::move(task)).value();
  }
  template <class T>
  quorvel::core::Result<T> attempt(Task<T> task) {
    // Hands back the result still wrapped, so that the error's message can be compared.
    return testing::run_task(state()->executor, std::move(task));
  }
};

// --- Shelves ---

TEST_F(ReviewTest, reads_each_shelf_with_its_exact_query_and_answers_the_cards_in_the_servers_order) {
  start();
  struct Case {
    const char* command;
    json args;
    const char* target;
  };
  // A null importance is left out of the query just like a missing one, while an empty from is
  // still sent as "from=". The space in "a b" becomes %20.
  const Case cases[] = {
      {"review", json::object(), "/v1/orgs/o1/review/cards?shelf=waiting&limit=20"},
      {"review", {{"importance", nullptr}}, "/v1/orgs/o1/review/cards?shelf=waiting&limit=20"},
      {"review", {{"importance", "high"}}, "/v1/orgs/o1/review/cards?shelf=waiting&importance=high&limit=20"},
      {"review", {{"importance", "medium"}, {"from", "a b"}},
       "/v1/orgs/o1/review/cards?shelf=waiting&importance=medium&from=a%20b&limit=20"},
      {"review", {{"from", ""}}, "/v1/orgs/o1/review/cards?shelf=waiting&from=&limit=20"},
      {"snoozed", json::object(), "/v1/orgs/o1/review/cards?shelf=snoozed&limit=20"},
      {"archived", {{"from", "a2"}}, "/v1/orgs/o1/review/cards?shelf=archived&from=a2&limit=20"},
  };
  // The cards come as a2, then a1, so an answer sorted by id would fail. The total of 9 must not
  // reach the answer.
  fake().route("GET", "/v1/orgs/o1/review/cards",
               Reply::json(200, json{{"cards", {card("a2"), card("a1")}}, {"next", "a0"}, {"total", 9}}.dump()));
  for (const auto& c : cases) {
    // Clears the record before each case, so that the comparison below sees exactly one request.
    fake().forget_requests();
    auto answer = call(c.command, c.args);
    ASSERT_TRUE(answer.ok) << c.command << ": " << answer.sentence();
    EXPECT_EQ(answer.value, (json{{"activities", {written_card("a2"), written_card("a1")}}, {"next", "a0"}}));
    EXPECT_EQ(targets(fake().requests()), std::vector<std::string>{std::string("GET ") + c.target}) << c.args.dump();
  }
  // Reading a shelf changes nothing, so no listener is told to read again.
  EXPECT_TRUE(announced().empty());
}

TEST_F(ReviewTest, an_empty_shelf_is_the_last_page_and_an_unreadable_one_fails_whole) {
  start();
  // In the second reply the card of a1 is complete, but that of a2 has no responses. The whole
  // answer is refused, rather than a2 being dropped in silence.
  fake().route("GET", "/v1/orgs/o1/review/cards",
               {Reply::json(200, R"({"cards":[]})"),
                Reply::json(200, json{{"cards", {card("a1"), {{"activity", activity("a2")}, {"schedules", json::array()},
                                                               {"engagements", json::array()}}}}}.dump())});
  auto empty = call("snoozed");
  ASSERT_TRUE(empty.ok) << empty.sentence();
  // Compares the text, so that next has to be written as null and not left out on the last page.
  EXPECT_EQ(empty.value.dump(), R"({"activities":[],"next":null})");
  EXPECT_EQ(call("snoozed").sentence(), "the server answered 200 OK in an unexpected shape");
}

TEST_F(ReviewTest, refuses_an_importance_outside_its_words_before_sending_anything) {
  start();
  // An unknown word, a wrong type and a wrong case: "High" is refused although "high" is accepted.
  for (const json& bad : {json("urgent"), json(2), json("High")}) {
    auto answer = call("review", {{"importance", bad}});
    ASSERT_FALSE(answer.ok);
    EXPECT_TRUE(answer.sentence().starts_with("invalid args `importance` for command `review`: ")) << answer.sentence();
    // The sentence has to name the accepted words when the value is a string; for the number 2
    // only its opening is checked.
    if (bad.is_string()) {
      for (auto word : {"high", "medium", "low"}) EXPECT_NE(answer.sentence().find(word), std::string::npos) << word;
    }
  }
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(ReviewTest, a_signed_out_answer_forgets_the_session_and_the_next_call_sends_nothing) {
  start();
  fake().route("GET", "/v1/orgs/o1/review/cards", Reply::refusal(401, "expired"));
  EXPECT_EQ(call("review").sentence(), "expired");
  EXPECT_FALSE(cloud().signed_in());
  // The second call goes to another shelf and still fails, because the session is gone for every
  // command that needs it. The count of one request below shows that it stopped before the
  // network.
  EXPECT_EQ(call("archived").sentence(), signed_out);
  EXPECT_EQ(fake().requests().size(), 1u);
}

// --- Cards by ids ---

TEST_F(ReviewTest, looks_cards_up_in_chunks_of_100_sent_at_once) {
  start();
  struct Case {
    std::size_t ids;
    std::vector<std::size_t> chunks;
  };
  // 250 ids make chunks of 100, 100 and 50. Exactly 100 fit in one request, 101 need a second for
  // the last id, and no ids send nothing at all.
  for (const Case& c : {Case{0, {}}, Case{100, {100}}, Case{101, {100, 1}}, Case{250, {100, 100, 50}}}) {
    fake().forget_requests();
    // Each request gets one card back however many ids it asked for, so the number of cards found
    // equals the number of chunks: 3 for 250 ids.
    fake().route("POST", cards_path, cards_reply({card("x")}));
    auto found = run(remote::review::cards(scope(), ids(c.ids)));
    EXPECT_EQ(found.size(), c.chunks.size()) << c.ids;
    auto requests = fake().requests();
    ASSERT_EQ(requests.size(), c.chunks.size()) << c.ids;
    // Every id once, in its chunk; the chunks may arrive in any order.
    std::vector<std::string> sent;
    for (const auto& r : requests) {
      auto body = json::parse(r.body);
      EXPECT_EQ(body.size(), 1u);
      auto chunk = body.at("ids").get<std::vector<std::string>>();
      // Checks only that the size is one of the expected ones. Together with the number of
      // requests and the full list of ids this is enough: three chunks of 100 or 50 that add up to
      // 250 must be 100, 100 and 50.
      EXPECT_TRUE(std::ranges::find(c.chunks, chunk.size()) != c.chunks.end());
      sent.insert(sent.end(), chunk.begin(), chunk.end());
    }
    std::ranges::sort(sent);
    auto asked = ids(c.ids);
    // Sorted as text, a10 comes before a2, so the asked ids need the same sorting before they can
    // be compared.
    std::ranges::sort(asked);
    EXPECT_EQ(sent, asked);
  }
}

TEST_F(ReviewTest, a_failed_chunk_fails_the_look_up_and_a_signed_out_one_forgets_the_session) {
  start();
  // 201 ids make three chunks (100, 100 and 1) but there are only two replies, so the last one
  // also answers the third request. One chunk succeeds, and its card must not be given back as a
  // partial result.
  fake().route("POST", cards_path, {cards_reply({card("a0")}), Reply::refusal(401, "expired")});
  auto found = attempt(remote::review::cards(scope(), ids(201)));
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error().message, "expired");
  EXPECT_FALSE(cloud().signed_in());
}

TEST_F(ReviewTest, one_card_is_the_asked_activitys_or_no_activity_with_that_id) {
  start();
  // The three replies hold the asked card beside another, only another, and none. The last two
  // must both read as missing, so the card is picked by its id and not by its place.
  fake().route("POST", cards_path,
               {cards_reply({card("a1"), card("other")}), cards_reply({card("other")}), cards_reply({})});
  auto found = run(remote::review::card(scope(), "a1"));
  EXPECT_EQ(found.activity.id, "a1");
  // One round for the reply with only another card and one for the empty reply.
  for (int i = 0; i < 2; ++i) {
    auto missing = attempt(remote::review::card(scope(), "a1"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message, "no activity with id a1");
  }
  EXPECT_EQ(fake().requests()[0].body, R"({"ids":["a1"]})");
}

// --- Actions on one activity ---

TEST_F(ReviewTest, each_action_posts_its_word_and_answers_the_refreshed_card) {
  start();
  struct Case {
    const char* command;
    const char* word;
  };
  // The word in the path is mostly the command's own verb, but delete_activity posts "remove".
  const Case cases[] = {{"settle_activity", "settle"},    {"wake_activity", "wake"},
                        {"archive_activity", "archive"},  {"unarchive_activity", "unarchive"},
                        {"delete_activity", "remove"},    {"snooze_activity", "snooze"}};
  for (const auto& c : cases) {
    // The slash in "a/b" is encoded as %2F; left as it is, it would split the id into two path
    // segments.
    const std::string path = std::string("/v1/orgs/o1/activities/a%2Fb/") + c.word;
    fake().route("POST", path, Reply::json(200, acted("a/b").dump()));
    fake().forget_requests();
    // Read before and after the call, because midnight may pass during it. The time that was sent
    // must then equal one of the two.
    const auto before = schedule::tomorrow_start_ms();
    auto answer = call(c.command, {{"activityId", "a/b"}});
    const auto after = schedule::tomorrow_start_ms();
    ASSERT_TRUE(answer.ok) << c.command << ": " << answer.sentence();
    EXPECT_EQ(answer.value, written_card("a/b"));
    auto requests = fake().requests();
    ASSERT_EQ(targets(requests), std::vector<std::string>{"POST " + path});
    if (std::string_view(c.word) == "snooze") {
      // The start of the next local day, as reckoned at the call.
      auto until = json::parse(requests[0].body).at("until").get<std::int64_t>();
      EXPECT_TRUE(until == before || until == after) << until;
      EXPECT_EQ(json::parse(requests[0].body).size(), 1u);
    } else {
      // The other five actions carry no arguments but still send an empty JSON object.
      EXPECT_EQ(requests[0].body, "{}");
    }
  }
  // One announcement for each of the six actions, snooze included.
  EXPECT_EQ(announced(), std::vector<std::string>(6, R"(["activities"])"));
}

TEST_F(ReviewTest, settling_what_is_settled_already_answers_its_card_read_again) {
  start();
  // A 409 on settling means that the aim is reached already, so the command goes on to read the
  // card. Archiving has no such rule and passes its 409 on, as the next test shows.
  fake().route("POST", "/v1/orgs/o1/activities/a1/settle", Reply::refusal(409, "settled already"));
  // The first look-up finds the card and the second finds nothing, which is used for the failing
  // call at the end.
  fake().route("POST", cards_path, {cards_reply({card("a1")}), cards_reply({})});
  auto answer = call("settle_activity", {{"activityId", "a1"}});
  ASSERT_TRUE(answer.ok) << answer.sentence();
  EXPECT_EQ(answer.value, written_card("a1"));
  EXPECT_EQ(targets(fake().requests()),
            (std::vector<std::string>{"POST /v1/orgs/o1/activities/a1/settle", std::string("POST ") + cards_path}));
  // Announced although the server changed nothing, since the caller's own view may be out of date.
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["activities"])"});
  // Without a card to read, the action fails.
  EXPECT_EQ(call("settle_activity", {{"activityId", "a1"}}).sentence(), "no activity with id a1");
  // Still the one announcement from the first call; the failed one adds none.
  EXPECT_EQ(announced().size(), 1u);
}

TEST_F(ReviewTest, a_refused_action_answers_the_servers_sentence_and_announces_nothing) {
  start();
  fake().route("POST", "/v1/orgs/o1/activities/a1/archive", Reply::refusal(409, "archived already"));
  fake().route("POST", "/v1/orgs/o1/activities/a1/wake",
               Reply::json(200, json{{"activity", activity("a1")}, {"schedules", json::array()},
                                     {"engagements", json::array()}, {"responses", json::array()}}.dump()));
  // The 401 has to come after the archive and wake calls, because it ends the session.
  fake().route("POST", "/v1/orgs/o1/activities/a1/unarchive", Reply::refusal(401, "expired"));
  EXPECT_EQ(call("archive_activity", {{"activityId", "a1"}}).sentence(), "archived already");
  // An activity nested under "activity" lacks its members at the top.
  EXPECT_EQ(call("wake_activity", {{"activityId", "a1"}}).sentence(), "the server answered 200 OK in an unexpected shape");
  EXPECT_EQ(call("unarchive_activity", {{"activityId", "a1"}}).sentence(), "expired");
  EXPECT_EQ(call("delete_activity", {{"activityId", "a1"}}).sentence(), signed_out);
  // The missing argument is reported although the session is gone, so arguments are read before
  // the session is looked at.
  EXPECT_EQ(call("settle_activity", json::object()).sentence(),
            "invalid args `activityId` for command `settle_activity`: command settle_activity missing required key activityId");
  // Archive, wake and unarchive reached the server; delete stopped at the session and settle at
  // its arguments.
  EXPECT_EQ(fake().requests().size(), 3u);
  EXPECT_TRUE(announced().empty());
}

// --- Engagements by hand ---

TEST_F(ReviewTest, records_a_tidied_engagement_and_answers_the_card_read_after_it) {
  start();
  // The card is read before and after the recording. Only the second reply has the engagement, so
  // an answer built from the first would fail.
  fake().route("POST", cards_path, {cards_reply({card("a1")}), cards_reply({card("a1", "post", {an_engagement})})});
  fake().route("POST", "/v1/orgs/o1/activities/a1/engagements", Reply::json(201, R"({"id":"e1"})"));
  auto answer = call("record_engagement", {{"activityId", "a1"}, {"made", {{"part", "comment"}, {"text", "  Well said!\n"}}}});
  ASSERT_TRUE(answer.ok) << answer.sentence();
  EXPECT_EQ(answer.value, written_card("a1", "post", {written_engagement}));
  auto requests = fake().requests();
  // The card, the recording, then the card again. Later tests count on this order when they take
  // requests[1] as the recording.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].target, "/v1/orgs/o1/activities/a1/engagements");
  // The spaces in front and the line break at the end are gone, the missing urn is sent as null,
  // and the source is "manual" for a call by command.
  EXPECT_EQ(requests[1].body, R"({"made":{"part":"comment","text":"Well said!","urn":null},"source":"manual"})");
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["engagements","activities"])"});

  // What Claude records says so.
  fake().forget_requests();
  // Goes to the service directly, because the source is an argument of record_from while the
  // command always recorded "manual" above.
  run(state()->service<state::Engagements>().record_from("a1", core::engagements::by_hand::Reposted{},
                                                         core::engagements::Source::claude));
  EXPECT_EQ(fake().requests().at(1).body, R"({"made":{"part":"repost","urn":null},"source":"claude"})");
}

TEST_F(ReviewTest, sends_each_part_as_written_and_refuses_a_part_that_does_not_read) {
  start();
  fake().route("POST", cards_path, cards_reply({card("a1")}));
  // A body of null is enough here, since the answer to the caller comes from the card read
  // afterwards.
  fake().route("POST", "/v1/orgs/o1/activities/a1/engagements", Reply::json(200, "null"));
  struct Case {
    json made;
    const char* sent;  // null: refused before anything is sent
  };
  // The reaction given with an unreaction is accepted and dropped, while a text given with a
  // repost is refused. A reaction has no urn member, whereas a repost sends one as null.
  const Case cases[] = {
      {{{"part", "reaction"}, {"reaction", "celebrate"}}, R"({"part":"reaction","reaction":"celebrate"})"},
      {{{"part", "unreaction"}, {"reaction", "like"}}, R"({"part":"unreaction"})"},
      {{{"part", "repost"}}, R"({"part":"repost","urn":null})"},
      {{{"part", "repost"}, {"text", "x"}}, nullptr},
      {{{"part", "reaction"}, {"reaction", nullptr}}, nullptr},
      {{{"part", "share"}}, nullptr},
  };
  for (const auto& c : cases) {
    fake().forget_requests();
    auto answer = call("record_engagement", {{"activityId", "a1"}, {"made", c.made}});
    if (!c.sent) {
      EXPECT_TRUE(answer.sentence().starts_with("invalid args `made` for command `record_engagement`: ")) << answer.sentence();
      EXPECT_TRUE(fake().requests().empty());
      // A refused case has no recording to look at, so the checks below do not apply.
      continue;
    }
    ASSERT_TRUE(answer.ok) << c.made.dump() << ": " << answer.sentence();
    auto requests = fake().requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(json::parse(requests[1].body).at("made").dump(), c.sent);
  }
}

TEST_F(ReviewTest, an_empty_comment_is_refused_before_any_request_even_signed_out) {
  start(std::nullopt);
  // Blank characters only, among them U+3000, the wide space of East Asian text, so tidying has to
  // know more than the ASCII ones. Had the session been checked first, the answer would be the
  // signed-out sentence.
  auto answer = call("record_engagement", {{"activityId", "a1"}, {"made", {{"part", "comment"}, {"text", " \n\t\u3000"}}}});
  EXPECT_EQ(answer.sentence(), "the comment is empty");
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(ReviewTest, a_leads_comment_only_gets_a_reply_checked_after_its_card_before_any_post) {
  start();
  // The kind "comment" makes this activity a lead's comment. It is known only from the card, so
  // one look-up is needed before the refusal.
  fake().route("POST", cards_path, cards_reply({card("c1", "comment")}));
  fake().route("POST", "/v1/orgs/o1/activities/c1/engagements", Reply::json(200, "{}"));
  for (const json& made : {json{{"part", "reaction"}, {"reaction", "like"}}, json{{"part", "unreaction"}},
                           json{{"part", "repost"}, {"urn", "urn:li:share:1"}}}) {
    fake().forget_requests();
    EXPECT_EQ(call("record_engagement", {{"activityId", "c1"}, {"made", made}}).sentence(),
              "a lead's comment only gets a reply: it cannot be reacted to or reposted");
    // Only the look-up was sent; the recording itself never left.
    EXPECT_EQ(targets(fake().requests()), std::vector<std::string>{std::string("POST ") + cards_path});
  }
  EXPECT_TRUE(announced().empty());
  // The same activity accepts a comment, which shows that the refusals above depend on the part.
  auto reply = call("record_engagement", {{"activityId", "c1"}, {"made", {{"part", "comment"}, {"text", "Thanks"}}}});
  EXPECT_TRUE(reply.ok) << reply.sentence();
}

TEST_F(ReviewTest, a_recording_that_is_there_already_answers_its_parts_sentence) {
  start();
  fake().route("POST", cards_path, cards_reply({card("a1")}));
  // The server's word "duplicate" is not shown. The 409 is turned into a sentence chosen by the
  // part that was being recorded.
  fake().route("POST", "/v1/orgs/o1/activities/a1/engagements", Reply::refusal(409, "duplicate"));
  const std::pair<json, const char*> cases[] = {
      {{{"part", "reaction"}, {"reaction", "like"}}, "this reaction is recorded already"},
      {{{"part", "unreaction"}}, "there is no reaction to take back"},
      {{{"part", "repost"}}, "this post is reposted already"},
      {{{"part", "comment"}, {"text", "Hi"}}, "this comment is recorded already"},
  };
  for (const auto& [made, sentence] : cases)
    EXPECT_EQ(call("record_engagement", {{"activityId", "a1"}, {"made", made}}).sentence(), sentence);
  EXPECT_TRUE(announced().empty());
  // Setting the route again replaces its replies. With no card found, the command fails on the
  // look-up, before the 409 could be met.
  fake().route("POST", cards_path, cards_reply({}));
  EXPECT_EQ(call("record_engagement", {{"activityId", "a1"}, {"made", {{"part", "repost"}}}}).sentence(),
            "no activity with id a1");
}

TEST_F(ReviewTest, lists_and_deletes_engagements) {
  start();
  // The extra member "more" in the reply is ignored.
  fake().route("GET", "/v1/orgs/o1/activities/a%2F1/engagements",
               {Reply::json(200, json{{"engagements", {an_engagement}}, {"more", 1}}.dump()),
                Reply::json(200, R"({"engagements":[]})")});
  auto listed = call("list_engagements", {{"activityId", "a/1"}});
  ASSERT_TRUE(listed.ok) << listed.sentence();
  EXPECT_EQ(listed.value, json::array({written_engagement}));
  EXPECT_EQ(call("list_engagements", {{"activityId", "a/1"}}).value, json::array());

  // In order: a success without a body, a 404 that gets the application's own sentence, and a 400
  // whose sentence is passed on as it is.
  fake().route("DELETE", "/v1/orgs/o1/engagements/e1", {Reply::no_content(), Reply::refusal(404, "gone"),
                                                         Reply::refusal(400, "sent through Zezarir: it is on LinkedIn")});
  auto deleted = call("delete_engagement", {{"id", "e1"}});
  ASSERT_TRUE(deleted.ok) << deleted.sentence();
  EXPECT_EQ(deleted.value, nullptr);
  EXPECT_EQ(call("delete_engagement", {{"id", "e1"}}).sentence(), "no such engagement");
  EXPECT_EQ(call("delete_engagement", {{"id", "e1"}}).sentence(), "sent through Zezarir: it is on LinkedIn");
  EXPECT_TRUE(cloud().signed_in());
  // Only the first of the three deletions worked, so there is one announcement.
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["engagements","activities"])"});
}

// --- Schedules ---

TEST_F(ReviewTest, lists_schedules_by_status_each_with_the_activity_of_its_proposal) {
  start();
  // Only a1 names the proposal p1. Schedules carry a proposal's id and no activity id, so this
  // member is what links the two lists.
  json engaged = activity("a1");
  engaged["proposalId"] = "p1";
  engaged["proposalStatus"] = "written";
  json unproposed = activity("a2");
  auto schedule = [](const char* id, const char* proposal) {
    return json{{"id", id},         {"proposalId", proposal}, {"part", "reaction"}, {"reaction", "like"},
                {"status", "scheduled"}, {"dueAt", 10},        {"createdAt", 1},      {"updatedAt", 1}};
  };
  // The activities come in another order than the schedules, and a2 stands first, so matching by
  // position would fail. Schedules s1 and s3 share a1, and s2 names p9, which no activity has, so
  // its activity is null.
  fake().route("GET", "/v1/orgs/o1/schedules",
               Reply::json(200, json{{"schedules", {schedule("s1", "p1"), schedule("s2", "p9"), schedule("s3", "p1")}},
                                     {"activities", {unproposed, engaged}}}.dump()));
  struct Case {
    json args;
    const char* target;
  };
  // An empty list of statuses is still sent, as "status=", unlike the empty leadIds of the feed,
  // which are left out. Several statuses are joined by a comma, encoded as %2C.
  const Case cases[] = {
      {{{"statuses", json::array()}}, "/v1/orgs/o1/schedules?status=&limit=30"},
      {{{"statuses", {"scheduled", "sending"}}, {"from", "s0"}}, "/v1/orgs/o1/schedules?status=scheduled%2Csending&from=s0&limit=30"},
  };
  for (const auto& c : cases) {
    fake().forget_requests();
    auto answer = call("schedules", c.args);
    ASSERT_TRUE(answer.ok) << answer.sentence();
    EXPECT_EQ(targets(fake().requests()), std::vector<std::string>{std::string("GET ") + c.target});
    const auto& cards = answer.value.at("schedules");
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0].at("activity").at("id"), "a1");
    EXPECT_EQ(cards[1].at("activity"), nullptr);
    EXPECT_EQ(cards[2].at("activity"), cards[0].at("activity"));
    EXPECT_EQ(cards[0].at("schedule").at("id"), "s1");
    EXPECT_EQ(answer.value.at("next"), nullptr);
  }
  // An unknown word, a null and a missing list are all refused; only an empty array may stand for
  // no statuses.
  for (const json& bad : {json{{"statuses", {"queued"}}}, json{{"statuses", nullptr}}, json::object()}) {
    fake().forget_requests();
    EXPECT_TRUE(call("schedules", bad).sentence().starts_with("invalid args `statuses` for command `schedules`: "));
    EXPECT_TRUE(fake().requests().empty());
  }
}

TEST_F(ReviewTest, schedules_an_engagement_as_given_and_announces_whether_or_not_it_went_through) {
  start();
  // The first reply accepts the schedule and the second refuses it. The body of the first is not
  // needed, because the card is read from its own path.
  fake().route("POST", "/v1/orgs/o1/activities/a1/schedules",
               {Reply::json(201, R"([{"id":"s1"}])"), Reply::refusal(400, "Scheduling is switched off.")});
  fake().route("POST", cards_path, cards_reply({card("a1")}));
  auto scheduled = call("schedule_engagement",
                        {{"activityId", "a1"}, {"engage", {{"reaction", "like"}, {"repost", false}, {"comment", " hi "}}}, {"now", true}});
  ASSERT_TRUE(scheduled.ok) << scheduled.sentence();
  EXPECT_EQ(scheduled.value, written_card("a1"));
  auto requests = fake().requests();
  ASSERT_EQ(targets(requests), (std::vector<std::string>{"POST /v1/orgs/o1/activities/a1/schedules?now=true",
                                                         std::string("POST ") + cards_path}));
  // The comment keeps its spaces, unlike one recorded by hand, which is tidied before it is sent.
  EXPECT_EQ(requests[0].body, R"({"reaction":"like","repost":false,"comment":" hi "})");

  fake().forget_requests();
  EXPECT_EQ(call("schedule_engagement", {{"activityId", "a1"}, {"engage", {{"repost", true}}}, {"now", false}}).sentence(),
            "Scheduling is switched off.");
  // After a refusal the card is not read, and with now false the path has no query.
  EXPECT_EQ(targets(fake().requests()), std::vector<std::string>{"POST /v1/orgs/o1/activities/a1/schedules"});
  EXPECT_EQ(fake().requests()[0].body, R"({"reaction":null,"repost":true,"comment":null})");
  // Two announcements for one success and one refusal. The other actions in these tests announce
  // nothing when they are refused.
  EXPECT_EQ(announced(), std::vector<std::string>(2, R"(["schedules","activities"])"));

  fake().forget_requests();
  // The first lacks repost, which is required although reaction and comment are not; the second
  // has a member that is not known.
  for (const json& engage : {json{{"reaction", "like"}}, json{{"repost", false}, {"text", "x"}}}) {
    EXPECT_TRUE(call("schedule_engagement", {{"activityId", "a1"}, {"engage", engage}, {"now", false}})
                    .sentence()
                    .starts_with("invalid args `engage` for command `schedule_engagement`: "));
  }
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(ReviewTest, cancels_and_retries_a_schedule_reading_any_json_answer) {
  start();
  for (const char* action : {"cancel", "retry"}) {
    const std::string command = std::string(action) + "_schedule";
    const std::string path = std::string("/v1/orgs/o1/schedules/s%201/") + action;
    // Any JSON counts as success, be it an object or null, but an empty body is not JSON and is
    // refused despite its status 200. The fourth reply shows that a refusal keeps the server's
    // sentence.
    fake().route("POST", path, {Reply::json(200, "{}"), Reply::json(200, "null"), Reply::json(200, ""),
                                Reply::refusal(409, "It is being sent.")});
    fake().forget_requests();
    // Uses up the two readable replies, which leaves the empty body and the 409 for the calls
    // after the loop.
    for (int i = 0; i < 2; ++i) {
      auto answer = call(command, {{"id", "s 1"}});
      ASSERT_TRUE(answer.ok) << command << ": " << answer.sentence();
      EXPECT_EQ(answer.value, nullptr);
    }
    EXPECT_EQ(call(command, {{"id", "s 1"}}).sentence(), "the server answered 200 OK in an unexpected shape");
    EXPECT_EQ(call(command, {{"id", "s 1"}}).sentence(), "It is being sent.");
    auto requests = fake().requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].target, path);
    EXPECT_EQ(requests[0].body, "{}");
  }
  // Two successes for cancel and two for retry; the four failures announce nothing.
  EXPECT_EQ(announced(), std::vector<std::string>(4, R"(["schedules"])"));
}

// --- Feed ---

TEST_F(ReviewTest, pages_the_feed_with_its_exact_query_and_counts_it) {
  start();
  fake().route("GET", "/v1/orgs/o1/feed",
               Reply::json(200, json{{"activities", {activity("a1")}}, {"total", 3}}.dump()));
  struct Case {
    json query;
    const char* target;
  };
  // A null kind and an empty list of leads both mean no filter and are left out of the query. The
  // parameters keep a fixed order: kind, leads, importance, from, limit.
  const Case cases[] = {
      {json::object(), "/v1/orgs/o1/feed?limit=50"},
      {{{"kind", "post"}, {"leadIds", {"a1", "b2"}}}, "/v1/orgs/o1/feed?kind=post&leads=a1%2Cb2&limit=50"},
      {{{"kind", nullptr}, {"leadIds", json::array()}, {"importance", "low"}, {"from", "x y"}},
       "/v1/orgs/o1/feed?importance=low&from=x%20y&limit=50"},
  };
  for (const auto& c : cases) {
    fake().forget_requests();
    auto answer = call("feed", {{"query", c.query}});
    ASSERT_TRUE(answer.ok) << answer.sentence();
    EXPECT_EQ(answer.value, (json{{"activities", {written_activity("a1")}}, {"next", nullptr}}));
    EXPECT_EQ(targets(fake().requests()), std::vector<std::string>{std::string("GET ") + c.target});
  }
  fake().forget_requests();
  // The limit cannot be set by the caller, and the words are matched exactly, so "Post" is
  // refused. leadIds may be empty or missing but not null, unlike kind.
  for (const json& bad : {json{{"limit", 5}}, json{{"kind", "Post"}}, json{{"importance", "urgent"}},
                          json{{"leadIds", nullptr}}}) {
    EXPECT_TRUE(call("feed", {{"query", bad}}).sentence().starts_with("invalid args `query` for command `feed`: "))
        << bad.dump();
  }
  EXPECT_TRUE(fake().requests().empty());

  // The server sends low first and adds "all"; the answer must run high, medium, low and leave the
  // sum out. The dump below checks that order.
  fake().route("GET", "/v1/orgs/o1/feed/counts", Reply::json(200, R"({"low":1,"medium":2,"high":3,"all":6})"));
  auto counted = call("count_feed", {{"leadIds", json::array()}});
  ASSERT_TRUE(counted.ok) << counted.sentence();
  EXPECT_EQ(counted.value.dump(), R"({"high":3,"medium":2,"low":1})");
  // The filters stand at the top of the arguments here, while feed takes them under "query".
  // Without filters the path has no question mark.
  call("count_feed", {{"kind", "comment"}, {"leadIds", {"a1", "b2"}}});
  EXPECT_EQ(targets(fake().requests()), (std::vector<std::string>{"GET /v1/orgs/o1/feed/counts",
                                                                  "GET /v1/orgs/o1/feed/counts?kind=comment&leads=a1%2Cb2"}));
  EXPECT_TRUE(announced().empty());
}

TEST_F(ReviewTest, pages_of_the_feed_shelves_and_schedules_are_kept_within_1_to_100) {
  start();
  fake().route("GET", "/v1/orgs/o1/feed", Reply::json(200, R"({"activities":[]})"));
  fake().route("GET", "/v1/orgs/o1/review/cards", Reply::json(200, R"({"cards":[]})"));
  fake().route("GET", "/v1/orgs/o1/schedules", Reply::json(200, R"({"schedules":[],"activities":[]})"));
  // A limit of 0 is raised to 1, 99 is kept, and 250 is lowered to 100.
  for (auto [limit, sent] : {std::pair{0u, "1"}, {99u, "99"}, {250u, "100"}}) {
    fake().forget_requests();
    // Calls the services directly, because their limit is a parameter that the feed command
    // refuses to take from its caller.
    run(state()->service<state::Review>().feed_page({}, limit));
    run(state()->service<state::Review>().cards(core::review::Shelf::archived, std::nullopt, std::nullopt, limit));
    run(state()->service<state::Engagements>().schedules_page({core::schedules::Status::failed}, std::nullopt, limit));
    EXPECT_EQ(targets(fake().requests()),
              (std::vector<std::string>{std::string("GET /v1/orgs/o1/feed?limit=") + sent,
                                        std::string("GET /v1/orgs/o1/review/cards?shelf=archived&limit=") + sent,
                                        std::string("GET /v1/orgs/o1/schedules?status=failed&limit=") + sent}));
  }
}

// --- Notes ---

TEST_F(ReviewTest, lists_adds_rewrites_and_removes_a_leads_notes) {
  start();
  // The member "by" is not part of a written note and must be dropped. The empty text shows that a
  // note may be blank, unlike a comment.
  const json note = {{"id", "n/1"}, {"leadId", "l1"}, {"text", ""}, {"createdAt", 7}, {"by", "u1"}};
  const json written_note = {{"id", "n/1"}, {"leadId", "l1"}, {"text", ""}, {"createdAt", 7}};
  fake().route("GET", "/v1/orgs/o1/leads/l1/notes",
               {Reply::json(200, R"({"notes":[]})"), Reply::json(200, json{{"notes", {note, note}}}.dump())});
  fake().route("POST", "/v1/orgs/o1/leads/l1/notes", Reply::json(201, note.dump()));
  fake().route("PUT", "/v1/orgs/o1/notes/n%2F1", Reply::json(200, note.dump()));
  // A 404 on removal is no error here: the command answers false for a note that was gone already,
  // where deleting an engagement fails with a sentence.
  fake().route("DELETE", "/v1/orgs/o1/notes/n%2F1", {Reply::no_content(), Reply::refusal(404, "no note")});

  EXPECT_EQ(call("lead_notes", {{"leadId", "l1"}}).value, json::array());
  EXPECT_EQ(call("lead_notes", {{"leadId", "l1"}}).value, json::array({written_note, written_note}));
  EXPECT_EQ(call("add_note", {{"leadId", "l1"}, {"text", ""}}).value, written_note);
  EXPECT_EQ(call("update_note", {{"id", "n/1"}, {"text", " x "}}).value, written_note);
  EXPECT_EQ(call("remove_note", {{"id", "n/1"}}).value, true);
  EXPECT_EQ(call("remove_note", {{"id", "n/1"}}).value, false);
  auto requests = fake().requests();
  ASSERT_EQ(requests.size(), 6u);
  EXPECT_EQ(requests[2].body, R"({"text":""})");
  // The text is sent with its spaces, since notes are not tidied.
  EXPECT_EQ(requests[3].body, R"({"text":" x "})");
  // One for the added note, one for the rewritten one and two for the removals, so a removal that
  // finds nothing is announced too. The two listings are not.
  EXPECT_EQ(announced(), std::vector<std::string>(4, R"(["leads"])"));
}

// --- One proposal, one activity ---

TEST_F(ReviewTest, a_missing_proposal_or_activity_is_none_and_leaves_the_session_alone) {
  start();
  const json proposal = {{"id", "p/1"},        {"activityId", "a1"}, {"kind", "comment"}, {"status", "writing"},
                         {"choices", json::array()}, {"createdAt", 1},  {"updatedAt", 2}};
  // The same proposal with a suggestion that holds an extra member, "more". This answer is
  // refused, although the extra member in the list of engagements is ignored.
  json closed_refused = proposal;
  closed_refused["suggestion"] = {{"reaction", "like"}, {"action", "none"}, {"reason", "r"}, {"more", 1}};
  // The replies in order: found, missing, unreadable and signed out. The 401 has to be last,
  // because it ends the session that the other calls need.
  fake().route("GET", "/v1/orgs/o1/proposals/p%2F1",
               {Reply::json(200, proposal.dump()), Reply::refusal(404, "no proposal"), Reply::json(200, closed_refused.dump()),
                Reply::refusal(401, "expired")});
  fake().route("GET", "/v1/orgs/o1/activities/a%2F1", {Reply::json(200, activity("a/1").dump()), Reply::refusal(404, "none")});
  auto found = run(remote::proposals::proposal(scope(), "p/1"));
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->id, "p/1");
  EXPECT_FALSE(run(remote::proposals::proposal(scope(), "p/1")).has_value());
  EXPECT_TRUE(run(remote::review::activity(scope(), "a/1")).has_value());
  EXPECT_FALSE(run(remote::review::activity(scope(), "a/1")).has_value());
  // Two answers of 404 have come by now. They mean that the thing does not exist and say nothing
  // about the session.
  EXPECT_TRUE(cloud().signed_in());
  // An unreadable answer is an error and not an empty result, so a caller cannot mistake it for a
  // missing proposal.
  auto refused = attempt(remote::proposals::proposal(scope(), "p/1"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "the server answered 200 OK in an unexpected shape");
  auto expired = attempt(remote::proposals::proposal(scope(), "p/1"));
  ASSERT_FALSE(expired.ok());
  EXPECT_EQ(expired.error().message, "expired");
  EXPECT_FALSE(cloud().signed_in());
}

}  // namespace
}  // namespace quorvel::commands
