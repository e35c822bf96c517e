/*
 * Runs the record_response, complete_replies and list_responses tools through the main router
 * against a fake API, and checks three things: the requests sent, the answer or failure given, and
 * what is announced. Both writing tools follow one path: a POST whose answer lists the changed
 * activities, then a card look-up for those ids, then an announcement of "activities". An empty
 * list stops that path after the POST, and blank or refused input stops it before. Each test calls
 * sign_in first, then adds the routes its own requests need.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mcp/engagements.hpp"
#include "mcp/main_router.hpp"
#include "support/fake_api.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Recorded;
using testing::Reply;

// The o1 in these paths is the org of the session that sign_in starts by default, so the two must
// change together.
constexpr auto responses_path = "/v1/orgs/o1/responses";
constexpr auto shown_path = "/v1/orgs/o1/responses/shown";
constexpr auto cards_path = "/v1/orgs/o1/activities/cards";

// A post that decodes as it stands, so a test can spoil one key and know that this key is what
// gets refused.
Json activity(const std::string& id) {
  return {{"id", id},       {"leadId", "l1"}, {"leadUrl", "https://www.linkedin.com/in/ada"},
          {"kind", "post"}, {"url", "https://www.linkedin.com/feed/update/" + id},
          {"media", {{"images", Json::array()}}}, {"tags", Json::array()}, {"createdAt", 1}};
}

// The body both writing endpoints answer with: bare activities, not cards, in the order given. No
// ids gives {"activities":[]}, which stands for a write that changed nothing.
std::string activities_answer(const std::vector<std::string>& ids) {
  Json listed = Json::array();
  for (const auto& id : ids) listed.push_back(activity(id));
  return Json{{"activities", listed}}.dump();
}

// The card look-up answers a card for each id asked, in the asked order.
Reply cards_for(const Recorded& request) {
  Json cards = Json::array();
  // Both parse and at throw on a body that is not JSON or has no "ids", so a malformed look-up is
  // not answered with cards.
  const Json asked = Json::parse(request.body);
  for (const auto& id : asked.at("ids"))
    cards.push_back({{"activity", activity(id.get<std::string>())},
                     {"schedules", Json::array()},
                     {"engagements", Json::array()},
                     {"responses", Json::array()}});
  return Reply::json(200, Json{{"cards", std::move(cards)}}.dump());
}

// Reads activities[i].activity.id, the shape of a card. A bare activity, as the POST answers it,
// has no "activity" key and would make at throw, so this also shows that the tool answered cards.
// The order is kept for the tests that compare it.
std::vector<std::string> card_ids(const Json& answer) {
  std::vector<std::string> ids;
  for (const auto& card : answer.at("activities")) ids.push_back(card.at("activity").at("id").get<std::string>());
  return ids;
}

// A notification of a reaction, well formed; each case changes one part of it.
Json notified() {
  // madeAt is past what 32 bits hold, so a narrower integer anywhere on the way would show in the
  // body comparison.
  return {{"commentUrn", "urn:li:comment:(ugcPost:7516386688269733891,7516610787713548288)"},
          {"commentText", "Congratulations on the…"},
          {"response", {{"part", "reaction"}, {"reaction", "like"}}},
          {"by", {{"name", "Dana Hollis"}, {"url", "https://www.linkedin.com/in/dana-hollis"}}},
          {"madeAt", 1791000000000}};
}

// The text and URN here are the reply's own, apart from the commentText and commentUrn of the
// comment it answers.
Json reply(const char* urn, const char* text) { return {{"part", "reply"}, {"text", text}, {"urn", urn}}; }

// Each TEST_F derives from this fixture, so protected inheritance is enough for the tests to use
// the harness's helpers. The harness is given the main router, and tools are then reached by their
// names.
class ResponseTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  ResponseTools() : ToolHarness(&main_tool_router) {}

  // Pass a session with a null org to test the state before an org is chosen. The card look-up is
  // served in either case, so a test that expects no look-up must check the requests.
  void sign_in(const char* session = R"({"token":"t","org":"o1"})") {
    start(session);
    fake().handle(cards_path, &cards_for);
  }

  // Copies the matching requests in the order recorded. The whole target must be equal, so one
  // with a query string would not match, and the HTTP method is not compared.
  std::vector<Recorded> sent_to(const char* path) {
    std::vector<Recorded> out;
    for (auto& r : fake().requests())
      if (r.target == path) out.push_back(r);
    return out;
  }
};

TEST_F(ResponseTools, refuse_a_notification_that_names_no_comment_or_no_one_before_sending) {
  sign_in();
  struct Case {
    const char* what;
    Json arguments;
    std::string sentence;
  };
  // Replaces the whole value under one top-level key; nothing is merged into it.
  auto with = [](const char* key, Json value) {
    Json out = notified();
    out[key] = std::move(value);
    return out;
  };
  // This leaves out "url" as well, and the expected sentence is still the one about the name: a
  // missing profile address is no reason for refusal.
  auto by_name = [&](const char* name) { return with("by", {{"name", name}}); };
  // The sentences quote the URN exactly as it came, so the one with a trailing space has two
  // spaces before "names". Spaces around a URN are a fault and are not trimmed. The blank name
  // holds a no-break space (U+00A0), so blankness is not a matter of ASCII white space alone.
  const Case cases[] = {
      {"no comment URN", with("commentUrn", "urn:li:activity:123"), "urn:li:activity:123 names no comment"},
      {"no kind before the post", with("commentUrn", "urn:li:comment:(123,456)"),
       "urn:li:comment:(123,456) names no comment"},
      {"a letter in the post", with("commentUrn", "urn:li:comment:(activity:12a,456)"),
       "urn:li:comment:(activity:12a,456) names no comment"},
      {"no comment number", with("commentUrn", "urn:li:comment:(activity:123,)"),
       "urn:li:comment:(activity:123,) names no comment"},
      {"a space after it", with("commentUrn", "urn:li:comment:(activity:123,456) "),
       "urn:li:comment:(activity:123,456)  names no comment"},
      {"a space before it", with("commentUrn", " urn:li:comment:(activity:123,456)"),
       " urn:li:comment:(activity:123,456) names no comment"},
      {"a blank name", by_name(" \n\u00a0"), "who answered has no name"},
      {"a bad URN before a blank name",
       [&] {
         // Two faults at once, URN and name: the sentence expected is the URN's, which fixes the
         // order of those checks.
         Json out = by_name("");
         out["commentUrn"] = "urn:li:activity:1";
         return out;
       }(),
       "urn:li:activity:1 names no comment"},
      {"a reply naming no comment", with("response", reply("urn:li:activity:9", "Thanks!")),
       "the reply's urn:li:activity:9 names no comment"},
      {"a reply of white space", with("response", reply("urn:li:comment:(activity:1,2)", " \t\n")),
       "the reply is empty"},
      {"a bad comment URN before a bad reply",
       [&] {
         // The reply is wrong twice over, in its URN and its empty text, yet the comment's own URN
         // is reported first.
         Json out = with("response", reply("urn:li:activity:9", ""));
         out["commentUrn"] = "urn:li:share:1";
         return out;
       }(),
       "urn:li:share:1 names no comment"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure("record_response", c.arguments), c.sentence) << c.what;
  // Checked after the loop, so it covers every case together: neither a POST nor a card look-up
  // went out.
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced().empty());
}

// The part before the comma may be a kind and a number, as in activity:123, or a full post URN, as
// in urn:li:activity:7.
TEST_F(ResponseTools, accept_the_comment_urns_of_both_post_kinds) {
  sign_in();
  fake().route("POST", responses_path, Reply::json(200, activities_answer({})));
  for (const char* urn : {"urn:li:comment:(activity:123,456)", "urn:li:comment:(ugcPost:123,456)",
                          "urn:li:comment:(urn:li:activity:7,8)"}) {
    Json arguments = notified();
    arguments["commentUrn"] = urn;
    EXPECT_EQ(answer("record_response", arguments), Json::parse(R"j({"activities":[]})j")) << urn;
  }
  // Requests add up over the loop, one POST for each of the three URNs. With no ids in the answers
  // there is nothing to look up, so the cards path stays unused.
  ASSERT_EQ(sent_to(responses_path).size(), 3u);
  EXPECT_TRUE(sent_to(cards_path).empty());
  EXPECT_TRUE(announced().empty());  // nothing changed
}

TEST_F(ResponseTools, send_the_notification_tidied_and_answer_the_cards_it_changed) {
  sign_in();
  // The ids are deliberately out of sorted order, so sorting them anywhere on the way to the
  // answer would fail the test.
  fake().route("POST", responses_path, Reply::json(200, activities_answer({"a2", "a1"})));
  struct Case {
    const char* what;
    Json arguments;
    Json body;
  };
  auto with = [](std::initializer_list<std::pair<const char*, Json>> changes) {
    Json out = notified();
    for (const auto& [key, value] : changes) out[key] = value;
    return out;
  };
  // What is tidied and what is not: names, profile addresses and reply texts are trimmed, so "
  // Dana\n" goes out as "Dana", and a blank address becomes null. A reaction left out is sent as
  // an explicit null. The comment's text passes untouched, so null, "" and "  Well said…  " remain
  // three different values, and a negative madeAt passes too.
  const Case cases[] = {
      {"a reaction with its kind", notified(),
       Json::parse(R"j({"commentUrn":"urn:li:comment:(ugcPost:7516386688269733891,7516610787713548288)",
         "commentText":"Congratulations on the…","response":{"part":"reaction","reaction":"like"},
         "by":{"name":"Dana Hollis","url":"https://www.linkedin.com/in/dana-hollis"},"madeAt":1791000000000})j")},
      {"a reaction of no named kind, no comment text, a blank profile",
       with({{"commentText", nullptr},
             {"response", {{"part", "reaction"}}},
             {"by", {{"name", "  Dana\n"}, {"url", " \t"}}}}),
       Json::parse(R"j({"commentUrn":"urn:li:comment:(ugcPost:7516386688269733891,7516610787713548288)",
         "commentText":null,"response":{"part":"reaction","reaction":null},
         "by":{"name":"Dana","url":null},"madeAt":1791000000000})j")},
      {"a reply trimmed, the comment's text and the URNs as they came",
       with({{"commentText", "  Well said…  "},
             {"response", reply("urn:li:comment:(activity:1,2)", "\n Thanks, Karim! \n")},
             {"by", {{"name", "Karim"}, {"url", "  https://www.linkedin.com/in/karim "}}},
             {"madeAt", -5}}),
       Json::parse(R"j({"commentUrn":"urn:li:comment:(ugcPost:7516386688269733891,7516610787713548288)",
         "commentText":"  Well said…  ","response":{"part":"reply","text":"Thanks, Karim!","urn":"urn:li:comment:(activity:1,2)"},
         "by":{"name":"Karim","url":"https://www.linkedin.com/in/karim"},"madeAt":-5})j")},
      {"an empty comment text kept", with({{"commentText", ""}, {"by", {{"name", "Dana"}, {"url", ""}}}}),
       Json::parse(R"j({"commentUrn":"urn:li:comment:(ugcPost:7516386688269733891,7516610787713548288)",
         "commentText":"","response":{"part":"reaction","reaction":"like"},
         "by":{"name":"Dana","url":null},"madeAt":1791000000000})j")},
  };
  for (const auto& c : cases) {
    // Without this the second case would find two POSTs, and at(0) below would read the first
    // case's look-up.
    fake().forget_requests();
    auto answered = answer("record_response", c.arguments);
    EXPECT_EQ(card_ids(answered), (std::vector<std::string>{"a2", "a1"})) << c.what;
    auto posted = sent_to(responses_path);
    ASSERT_EQ(posted.size(), 1u) << c.what;
    // Json keeps keys in insertion order, so comparing the dumps fixes the key order along with
    // the values, and tells a null key from a missing one.
    EXPECT_EQ(Json::parse(posted[0].body).dump(), c.body.dump()) << c.what;
    // One look-up asks for both ids, in the order the server named them.
    EXPECT_EQ(Json::parse(sent_to(cards_path).at(0).body), Json::parse(R"j({"ids":["a2","a1"]})j")) << c.what;
  }
  // Forgetting requests does not clear announcements, so four cases leave four, one for each write
  // however many activities it changed.
  EXPECT_EQ(announced(), std::vector<std::string>(std::size(cases), R"(["activities"])"));
}

TEST_F(ResponseTools, answer_the_failures_after_the_post_without_announcing) {
  sign_in();
  struct Case {
    const char* what;
    Reply reply;
    std::string sentence;
  };
  // The sentence carries the status the server really gave: 201 is taken as success like 200, and
  // it is the decoding of the body that then fails. A refusal passes on the server's own words.
  const Case cases[] = {
      {"an answer without activities", Reply::json(200, "{}"), "the server answered 200 OK in an unexpected shape"},
      {"an activity of an unknown kind",
       Reply::json(201, [] {
         // Every other key stays valid, so the unknown kind alone makes the answer unreadable.
         Json a = activity("a1");
         a["kind"] = "story";
         return Json{{"activities", Json::array({a})}}.dump();
       }()),
       "the server answered 201 Created in an unexpected shape"},
      {"the server's refusal", Reply::refusal(422, "That comment is gone."), "That comment is gone."},
  };
  // The text must not be blank, or complete_replies would answer without sending and never meet
  // the failure.
  const Json replies = Json::array({{{"urn", "urn:li:comment:(activity:1,3)"}, {"text", "Thanks!"}}});
  for (const auto& c : cases) {
    // Both endpoints answer in the same shape, so one faulty reply and one sentence serve both
    // tools.
    fake().route("POST", responses_path, c.reply);
    fake().route("POST", shown_path, c.reply);
    EXPECT_EQ(failure("record_response", notified()), c.sentence) << c.what;
    EXPECT_EQ(failure("complete_replies", {{"replies", replies}}), c.sentence) << c.what;
  }
  // The failure comes before any ids are known, so no cards are asked for.
  EXPECT_TRUE(sent_to(cards_path).empty());
  EXPECT_TRUE(announced().empty());
}

TEST_F(ResponseTools, ask_for_the_org_before_sending_a_notification) {
  sign_in(R"({"token":"t","org":null})");
  EXPECT_EQ(failure("record_response", notified()), "Choose the org you work in first.");
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(ResponseTools, complete_only_the_replies_that_say_something_with_their_white_space_kept) {
  sign_in();
  // Two replies given in turn: the first call changes a3, the second changes nothing.
  fake().route("POST", shown_path, {Reply::json(200, activities_answer({"a3"})), Reply::json(200, activities_answer({}))});
  // The first text is blank though it holds an em space (U+2003), and the third is empty; both are
  // dropped. The others keep their outer white space, unlike in record_response, and "not a urn"
  // is sent as it is, since this tool leaves URNs unchecked.
  const Json replies = Json::array({{{"urn", "urn:li:comment:(activity:1,2)"}, {"text", " \u2003\n"}},
                                    {{"urn", "urn:li:comment:(activity:1,3)"}, {"text", "\nDana Hollis\nThanks! "}},
                                    {{"urn", "urn:li:comment:(activity:1,4)"}, {"text", ""}},
                                    {{"urn", "not a urn"}, {"text", "Kept as it came"}}});
  EXPECT_EQ(card_ids(answer("complete_replies", {{"replies", replies}})), std::vector<std::string>{"a3"});
  auto posted = sent_to(shown_path);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(Json::parse(posted[0].body).dump(),
            Json::parse(R"j({"replies":[{"urn":"urn:li:comment:(activity:1,3)","text":"\nDana Hollis\nThanks! "},
                                       {"urn":"not a urn","text":"Kept as it came"}]})j")
                .dump());
  // announced_since gives what came after it was last asked, so this call also clears the way for
  // the empty check below.
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["activities"])"});

  // Replies that match none recorded change nothing, and nothing is announced.
  EXPECT_EQ(answer("complete_replies", {{"replies", Json::array({replies[1]})}}), Json::parse(R"j({"activities":[]})j"));
  EXPECT_TRUE(announced_since().empty());
}

// Blank replies are dropped before the org is asked for, so a call left with nothing to send
// succeeds without one.
TEST_F(ResponseTools, complete_blank_replies_without_asking_anyone_even_signed_out) {
  sign_in(R"({"token":"t","org":null})");
  for (const Json& replies : {Json::array(), Json::array({{{"urn", "u"}, {"text", "  "}}, {{"urn", "v"}, {"text", ""}}})})
    EXPECT_EQ(answer("complete_replies", {{"replies", replies}}), Json::parse(R"j({"activities":[]})j")) << replies;
  // One reply with text is enough to need the org.
  EXPECT_EQ(failure("complete_replies", {{"replies", Json::array({{{"urn", "u"}, {"text", "Hi"}}})}}),
            "Choose the org you work in first.");
  // The record is closed and both keys are required: an extra "by" and a missing "text" are each
  // refused.
  for (const Json& shown : {Json{{"urn", "u"}, {"text", "Hi"}, {"by", "Dana"}}, Json{{"urn", "u"}}}) {
    auto result = ask("complete_replies", {{"replies", Json::array({shown})}});
    ASSERT_FALSE(result.ok()) << shown;
    // JSON-RPC's code for invalid params: the arguments fail to decode, which is a protocol error
    // and not a sentence from the tool.
    EXPECT_EQ(result.error().code, -32602);
  }
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced().empty());
}

TEST_F(ResponseTools, list_an_activitys_responses_under_its_encoded_id) {
  sign_in();
  const Json listed = Json::parse(R"j({"responses":[
      {"id":"r1","engagementId":"e1","part":"reaction","reaction":null,"by":{"name":"Dana","url":null},
       "byLead":true,"madeAt":5,"createdAt":6},
      {"id":"r2","engagementId":"e1","part":"reply","text":"Thanks!","urn":"urn:li:comment:(activity:1,2)",
       "by":{"name":"Karim","url":"https://www.linkedin.com/in/karim"},"byLead":false,"madeAt":7,"createdAt":8}],
      "next":null})j");
  // The slash and the space in "a/b c" must be percent-encoded; a raw slash would split the id
  // into two path segments.
  fake().route("GET", "/v1/orgs/o1/activities/a%2Fb%20c/responses", Reply::json(200, listed.dump()));
  fake().route("GET", "/v1/orgs/o1/activities/none/responses", Reply::json(200, R"({"responses":[]})"));
  fake().route("GET", "/v1/orgs/o1/activities/odd/responses", Reply::json(200, R"({"items":[]})"));

  Json expected = listed;
  // The server's "next" is accepted but not passed on, so the expected answer is the listing
  // without it. The null reaction and null url must remain.
  expected.erase("next");
  EXPECT_EQ(answer("list_responses", {{"activityId", "a/b c"}}).dump(), expected.dump());
  EXPECT_EQ(answer("list_responses", {{"activityId", "none"}}), Json::parse(R"j({"responses":[]})j"));
  EXPECT_EQ(failure("list_responses", {{"activityId", "odd"}}), "the server answered 200 OK in an unexpected shape");
  EXPECT_TRUE(announced().empty());
}

}  // namespace
}  // namespace quorvel::mcp
