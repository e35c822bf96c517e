/*
 * Runs the bulk tools from JSON arguments to JSON answer against a fake server, and checks what
 * the caller gets back, which requests went out in which order, and which topics were announced. A
 * test first registers canned replies with fake().route, then calls answer() where the tool should
 * succeed or failure() where it should return a sentence, and last reads fake().requests() and
 * announced(). Both lists grow during a test, and forget_requests() clears only the first. The
 * helpers at the top build the server's JSON.
 */
#include "mcp/bulk.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "core/json/tool.hpp"
#include "mcp/main_router.hpp"
#include "mcp/router.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"
#include "support/golden.hpp"
#include "support/tool_calls.hpp"
#include "transport/answer_limit.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;

// Narrows the main router to the six tools called through it here. The static is built on the
// first call and then shared, so the returned reference stays valid; the fixture is given this
// function's address, not the router.
const Router& bulk_router() {
  static const Router router =
      testing::tools_named(main_tool_router(), {"cancel_schedules", "archive_activities", "snooze_activities",
                                                "settle_activities", "schedule_activities", "cancel_proposals"});
  return router;
}

// Counts up from `first`, so ids_from(2000, 499) gives a2000 to a2498, and a count of 0 gives an
// empty list. The tests rely on the order, since chunks and answers are compared element by
// element.
std::vector<std::string> ids_from(int first, int count, const char* prefix = "a") {
  std::vector<std::string> ids;
  for (int i = first; i < first + count; ++i) ids.push_back(prefix + std::to_string(i));
  return ids;
}

// The body with which the settle, snooze, archive and cancel routes report what they changed, such
// as `{"ids":["a0","a1"]}`. Leaving out an id that was asked for by name makes the tool list it as
// skipped.
std::string ids_answer(const std::vector<std::string>& ids) { return Json{{"ids", ids}}.dump(); }

// An activity card as the server sends it, with its proposal (or null) and its schedules.
Json card(const std::string& id, Json proposal = nullptr, Json schedules = Json::array()) {
  // Only the activity's id and the url made from it differ from card to card. The defaults matter:
  // without a proposal an activity can be scheduled only if the call gives `engage`, and an empty
  // list of schedules means that nothing keeps it out of a review selection.
  return {{"activity",
           {{"id", id}, {"leadId", "l1"}, {"leadUrl", "https://www.linkedin.com/in/ada"}, {"kind", "post"},
            {"url", "https://www.linkedin.com/feed/update/urn:li:activity:" + id}, {"media", {{"images", Json::array()}}},
            {"tags", Json::array()}, {"createdAt", 1}}},
          {"proposal", std::move(proposal)},
          {"schedules", std::move(schedules)},
          {"engagements", Json::array()},
          {"responses", Json::array()}};
}

// A proposal: its kind, status and suggestion (null for none), and its choices' texts, the one
// marked "*" picked.
Json proposal(const char* kind, const char* status, Json suggestion, std::vector<std::string> choices = {}) {
  Json listed = Json::array();
  for (std::size_t i = 0; i < choices.size(); ++i) {
    // The star is a mark for these tests and is cut off the text: {"a", "*b"} becomes c0 at
    // position 1 with the text a, unpicked, and c1 at position 2 with the text b, picked. Ids
    // count from 0, positions from 1.
    bool pick = choices[i].starts_with("*");
    listed.push_back({{"id", "c" + std::to_string(i)},
                      {"position", i + 1},
                      {"text", pick ? choices[i].substr(1) : choices[i]},
                      {"reason", "r"},
                      {"pick", pick}});
  }
  // Every proposal has the same id, so a result can be traced to its case only through the id of
  // the card that holds it.
  return {{"id", "p"}, {"activityId", "a"}, {"kind", kind}, {"status", status}, {"choices", listed},
          {"suggestion", std::move(suggestion)}, {"error", nullptr}, {"createdAt", 1}, {"updatedAt", 2}};
}

// `action` is what goes along with the reaction. The tests use repost, comment (the picked choice
// is sent) and none (the reaction goes alone).
Json suggest(const char* reaction, const char* action) {
  return {{"reaction", reaction}, {"action", action}, {"reason", "r"}};
}

// One schedule is enough, since only its status varies: scheduled, sending and done keep an
// activity out of a review selection, while failed and cancelled let it be scheduled again.
Json schedule_with(const char* status) {
  return Json::array({{{"id", "s1"}, {"proposalId", "p"}, {"part", "repost"}, {"dueAt", 1}, {"status", status},
                       {"engagementId", nullptr}, {"error", nullptr}, {"createdAt", 1}, {"updatedAt", 1}}});
}

// `next` is the cursor that the tool sends back as `from` to get the following page. A null leaves
// the key out altogether, which ends the walk; look-ups by id use the same shape without a cursor.
Json cards_of(std::vector<Json> cards, Json next = nullptr) {
  Json out{{"cards", Json::array()}};
  for (auto& c : cards) out["cards"].push_back(std::move(c));
  if (!next.is_null()) out["next"] = std::move(next);
  return out;
}

// Joins GoogleTest's fixture, written ::testing with leading colons, to the project's own harness
// in the nearer testing namespace. GoogleTest makes a new object for each test and runs SetUp
// first, so a test that ends the session does not sign out the next one.
class BulkTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  BulkTools() : ToolHarness(&bulk_router) {}
  // Starts signed in to the organisation o1, which is why the routes below begin with
  // /v1/orgs/o1/.
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }

  // Parsing throws on text that is not JSON, an empty body included, so this suits only tests in
  // which each request carries a JSON body.
  std::vector<Json> bodies() {
    std::vector<Json> out;
    for (const auto& r : fake().requests()) out.push_back(Json::parse(r.body));
    return out;
  }
};

TEST_F(BulkTools, refuse_arguments_that_do_not_read_before_sending_anything) {
  struct Case {
    const char* tool;
    Json arguments;
    const char* message;
  };
  // The cases work inwards: first the record's own fields, then the shape of the selection, then
  // its `from`, and last the values inside it and in `engage`. Variant names are case-sensitive,
  // so IDS is refused where ids is accepted.
  const Case cases[] = {
      {"settle_activities", nullptr, "missing field `activities`"},
      {"cancel_schedules", Json::object(), "missing field `schedules`"},
      {"schedule_activities", {{"activities", {{"from", "review"}}}}, "missing field `settle`"},
      {"cancel_schedules", {{"schedules", {{"from", "all"}}}, {"limit", 5}}, "unknown field `limit`, expected `schedules`"},
      {"settle_activities", {{"activities", {{"from", "review"}}}, {"limit", 5}},
       "unknown field `limit`, expected `activities`"},
      {"schedule_activities", {{"activities", {{"from", "review"}}}, {"settle", true}, {"limit", 5}},
       "unknown field `limit`, expected one of `activities`, `engage`, `settle`"},
      {"cancel_schedules", {{"schedules", "all"}}, "invalid type: string \"all\", expected internally tagged enum Schedules"},
      {"archive_activities", {{"activities", nullptr}}, "invalid type: null, expected internally tagged enum Activities"},
      {"snooze_activities", {{"activities", Json::array()}},
       "invalid type: sequence, expected internally tagged enum Activities"},
      {"cancel_schedules", {{"schedules", {{"scheduleIds", {"s1"}}}}}, "missing field `from`"},
      {"cancel_schedules", {{"schedules", {{"from", 1}}}}, "invalid type: integer `1`, expected variant identifier"},
      {"cancel_schedules", {{"schedules", {{"from", "IDS"}}}}, "unknown variant `IDS`, expected `ids` or `all`"},
      {"settle_activities", {{"activities", {{"from", "any"}}}}, "unknown variant `any`, expected `ids` or `review`"},
      {"cancel_schedules", {{"schedules", {{"from", "ids"}}}}, "missing field `scheduleIds`"},
      {"settle_activities", {{"activities", {{"from", "ids"}}}}, "missing field `activityIds`"},
      {"cancel_schedules", {{"schedules", {{"from", "ids"}, {"scheduleIds", "s1"}}}},
       "invalid type: string \"s1\", expected a sequence"},
      {"archive_activities", {{"activities", {{"from", "ids"}, {"activityIds", {5}}}}},
       "invalid type: integer `5`, expected a string"},
      {"settle_activities", {{"activities", {{"from", "review"}, {"importance", "urgent"}}}},
       "unknown variant `urgent`, expected one of `high`, `medium`, `low`"},
      {"schedule_activities", {{"activities", {{"from", "review"}}}, {"settle", false}, {"engage", {{"reaction", "like"}}}},
       "missing field `repost`"},
      {"schedule_activities",
       {{"activities", {{"from", "review"}}}, {"settle", false}, {"engage", {{"repost", false}, {"reaction", "wow"}}}},
       "unknown variant `wow`, expected one of `like`, `celebrate`, `support`, `love`, `insightful`, `funny`"},
  };
  for (const auto& c : cases) {
    auto result = ask(c.tool, c.arguments);
    ASSERT_FALSE(result.ok()) << c.tool << " " << c.arguments.dump();
    // -32602 is JSON-RPC's code for invalid parameters, which tells a malformed call from one that
    // the server refused.
    EXPECT_EQ(result.error().code, -32602);
    EXPECT_EQ(result.error().message, std::string("failed to deserialize parameters: ") + c.message)
        << c.arguments.dump();
  }
  // Checked once after the loop, as neither list is cleared between cases: not one of the refused
  // calls reached the server or announced a topic.
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced().empty());
}

// Goes straight to the argument reader, without router or fixture, since only the record is under
// test.
TEST(BulkArguments, read_the_proposals_selection_as_the_others) {
  auto read = [](Json arguments) { return json::read_arguments<ProposalsBulkArgs>(&arguments); };
  // `from` may come after the ids and still decides how the object is read: with "all", the ids
  // are passed over. named_ids then gives a null pointer, so its result has to be tested before it
  // is dereferenced.
  auto all = read({{"proposals", {{"proposalIds", {"p1"}}, {"from", "all"}}}});
  ASSERT_TRUE(all) << all.error().message;
  EXPECT_EQ(bulk::named_ids(all->proposals), nullptr);
  // Reading keeps the repeat as given, so any folding of repeats has to come after it.
  auto twice = read({{"proposals", {{"from", "ids"}, {"proposalIds", {"p1", "p1"}}}}});
  ASSERT_TRUE(twice) << twice.error().message;
  EXPECT_EQ(*bulk::named_ids(twice->proposals), (std::vector<std::string>{"p1", "p1"}));
  const std::pair<Json, const char*> refused[] = {
      {Json::object(), "missing field `proposals`"},
      {{{"proposals", "all"}}, "invalid type: string \"all\", expected internally tagged enum Proposals"},
      {{{"proposals", {{"from", "ids"}}}}, "missing field `proposalIds`"},
      {{{"proposals", {{"from", "all"}}}, {"limit", 1}}, "unknown field `limit`, expected `proposals`"},
  };
  for (const auto& [arguments, message] : refused) {
    auto r = read(arguments);
    ASSERT_FALSE(r) << arguments.dump();
    EXPECT_EQ(r.error().message, std::string("failed to deserialize parameters: ") + message);
  }
}

TEST_F(BulkTools, send_each_selection_as_the_server_reads_it_and_count_what_it_reports) {
  // Each reply is fixed whatever is asked, and serves later calls to its route as well. That lets
  // the one settle reply, naming a1 and a9, be set against two different selections below.
  fake().route("POST", "/v1/orgs/o1/schedules/cancel", Reply::json(200, R"({"ids":["s1","s2"],"more":1})"));
  fake().route("POST", "/v1/orgs/o1/activities/settle", Reply::json(200, R"({"ids":["a1","a9"]})"));
  fake().route("POST", "/v1/orgs/o1/activities/archive", Reply::json(200, R"({"ids":[]})"));

  // Keys the chosen form does not use are passed over.
  EXPECT_EQ(answer("cancel_schedules", {{"schedules", {{"from", "all"}, {"scheduleIds", {"s7"}}}}}),
            Json::parse(R"({"done":2,"skipped":[]})"));
  // A repeat counts once, an id the server did not report is skipped, one it reported unasked is not counted.
  EXPECT_EQ(answer("settle_activities",
                   {{"activities", {{"from", "ids"}, {"importance", "high"}, {"activityIds", {"a1", "a2", "a1", "a2", "a3"}}}}}),
            Json::parse(R"({"done":1,"skipped":[
              {"id":"a2","reason":"It is not one of your unsettled activities: unknown, another member's, or settled already."},
              {"id":"a3","reason":"It is not one of your unsettled activities: unknown, another member's, or settled already."}]})"));
  // The reply that counted 1 above counts 2 here: a review selection names no ids, so there is
  // nothing to compare the reported ones with, and both a1 and a9 count.
  EXPECT_EQ(answer("settle_activities", {{"activities", {{"from", "review"}}}}), Json::parse(R"({"done":2,"skipped":[]})"));
  EXPECT_EQ(answer("archive_activities", {{"activities", {{"from", "review"}, {"importance", "medium"}}}}),
            Json::parse(R"({"done":0,"skipped":[]})"));
  // The same empty reply now makes a skipped entry, because a4 was asked for by name.
  EXPECT_EQ(answer("archive_activities", {{"activities", {{"from", "ids"}, {"activityIds", {"a4"}}}}}),
            Json::parse(R"({"done":0,"skipped":[{"id":"a4","reason":"It is not one of your activities in review: )"
                        R"(unknown, another member's, settled, deleted or archived already."}]})"));
  // An empty list selects nothing: no request, yet the topic is announced.
  EXPECT_EQ(answer("cancel_schedules", {{"schedules", {{"from", "ids"}, {"scheduleIds", Json::array()}}}}),
            Json::parse(R"({"done":0,"skipped":[]})"));

  auto sent = fake().requests();
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0].body, R"({"from":"all"})");
  // The repeats go to the server as given; they are folded only when its answer is counted.
  EXPECT_EQ(sent[1].body, R"({"from":"ids","ids":["a1","a2","a1","a2","a3"]})");
  // The importance that the caller left out is sent as an explicit null, which stands for all of
  // them.
  EXPECT_EQ(sent[2].body, R"({"from":"review","importance":null})");
  EXPECT_EQ(sent[3].target, "/v1/orgs/o1/activities/archive");
  EXPECT_EQ(sent[3].body, R"({"from":"review","importance":"medium"})");
  EXPECT_EQ(sent[4].body, R"({"from":"ids","ids":["a4"]})");
  // A call that succeeds announces its topic even if it changed nothing, as the two archive calls
  // with `done` 0 show.
  EXPECT_EQ(announced(), (std::vector<std::string>{R"(["schedules"])", R"(["activities"])", R"(["activities"])",
                                                   R"(["activities"])", R"(["activities"])", R"(["schedules"])"}));
}

// This tool is served by another service than the rest, but its answer follows the same rules: the
// reply names only p2, so p1 is skipped, with a reason worded for proposals, and the topic is
// `proposals`.
TEST_F(BulkTools, cancel_proposals_through_the_proposals_use_case) {
  fake().route("POST", "/v1/orgs/o1/proposals/cancel", Reply::json(200, R"({"ids":["p2"]})"));
  EXPECT_EQ(answer("cancel_proposals", {{"proposals", {{"from", "ids"}, {"proposalIds", {"p1", "p2"}}}}}),
            Json::parse(R"({"done":1,"skipped":[{"id":"p1","reason":"It is not one of your proposals waiting to be )"
                        R"(written: unknown, written, failed, or cancelled already."}]})"));
  ASSERT_EQ(fake().requests().size(), 1u);
  EXPECT_EQ(fake().requests()[0].body, R"({"from":"ids","ids":["p1","p2"]})");
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["proposals"])"});
}

TEST_F(BulkTools, send_a_thousand_ids_a_request_one_after_another) {
  auto ids = ids_from(0, 2500);
  // The three replies are served in turn. 2500 ids make chunks of 1000, 1000 and 500, and the last
  // reply reports 499 of its 500 (a2000 to a2498), so `done` is 1000 + 1000 + 499 = 2499 and a2499
  // is the one skipped.
  fake().route("POST", "/v1/orgs/o1/activities/snooze",
               {Reply::json(200, ids_answer(ids_from(0, 1000))), Reply::json(200, ids_answer(ids_from(1000, 1000))),
                Reply::json(200, ids_answer(ids_from(2000, 499)))});
  // Taken before the call and in milliseconds since the epoch, like `until`, so that the two can
  // be compared below.
  const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  auto snoozed = answer("snooze_activities", {{"activities", {{"from", "ids"}, {"activityIds", ids}}}});
  EXPECT_EQ(snoozed["done"], 2499);
  EXPECT_EQ(snoozed["skipped"].size(), 1u);
  EXPECT_EQ(snoozed["skipped"][0]["id"], "a2499");
  auto sent = bodies();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0]["ids"], ids_from(0, 1000));
  EXPECT_EQ(sent[1]["ids"], ids_from(1000, 1000));
  EXPECT_EQ(sent[2]["ids"], ids_from(2000, 500));
  // The order of the keys is checked as well as their names, which works because Json keeps
  // insertion order. `until` has to be the same in all three requests, or a run that passes
  // midnight would snooze its chunks to different days.
  for (const auto& body : sent) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : body.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"from", "ids", "until"}));
    ASSERT_TRUE(body["until"].is_number_integer());
    EXPECT_EQ(body["until"], sent[0]["until"]);
  }
  // The start of tomorrow: later than now, and at most a day and a daylight-saving hour away.
  const auto until = sent[0]["until"].get<std::int64_t>();
  EXPECT_GT(until, before);
  // 25 hours, or 90,000,000 ms: a day on which the clocks go back an hour is that long.
  EXPECT_LE(until - before, (24 + 1) * 3600 * 1000);
  // One announcement for the whole action, not one for each chunk.
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["activities"])"});
}

TEST_F(BulkTools, a_failed_chunk_ends_the_action_and_announces_only_what_was_applied) {
  // The first reply reports s0 to s999 as cancelled and the second refuses. A chunk already
  // applied is not undone, so the topic has to be announced even though the caller gets a failure.
  fake().route("POST", "/v1/orgs/o1/schedules/cancel",
               {Reply::json(200, ids_answer(ids_from(0, 1000, "s"))), Reply::refusal(400, "not now")});
  EXPECT_EQ(failure("cancel_schedules", {{"schedules", {{"from", "ids"}, {"scheduleIds", ids_from(0, 2500, "s")}}}}),
            "not now");
  EXPECT_EQ(fake().requests().size(), 2u) << "the third chunk is not sent";
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["schedules"])"}) << "the first chunk stays cancelled";

  // Clears the requests only. The announcement made above stays, so a size of 1 below means that
  // nothing was added to it.
  fake().forget_requests();
  // The key is `id` where `ids` is expected. A 200 whose body cannot be read counts as a failure,
  // not as zero activities archived.
  fake().route("POST", "/v1/orgs/o1/activities/archive", Reply::json(200, R"({"id":[]})"));
  EXPECT_EQ(failure("archive_activities", {{"activities", {{"from", "review"}}}}),
            "the server answered 200 OK in an unexpected shape");
  EXPECT_EQ(announced().size(), 1u) << "nothing applied, nothing announced";

  // A 401 is handed on in the server's own words, and it also ends the local session. The next
  // call therefore fails with a different sentence, before any request is made.
  fake().route("POST", "/v1/orgs/o1/activities/settle", Reply::refusal(401, "expired"));
  EXPECT_EQ(failure("settle_activities", {{"activities", {{"from", "review"}}}}), "expired");
  fake().forget_requests();
  EXPECT_EQ(failure("settle_activities", {{"activities", {{"from", "review"}}}}), "You're signed out. Sign in again.");
  EXPECT_TRUE(fake().requests().empty()) << "the session was forgotten";
  EXPECT_EQ(announced().size(), 1u);
}

TEST_F(BulkTools, schedule_at_most_a_hundred_asked_activities_each_once) {
  // With the repeat there are 151 entries but 150 different ids. The first hundred different ones,
  // a0 to a99, are taken; the repeat uses up none of the hundred.
  auto asked = ids_from(0, 150);
  asked.insert(asked.begin() + 1, "a0");  // a repeat is taken once
  std::vector<Json> answered;
  // a5 gets no card, which is how the tool learns that the server knows no such activity.
  for (int i = 0; i < 100; ++i)
    if (i != 5) answered.push_back(card("a" + std::to_string(i)));
  answered.push_back(card("a1"));   // a card answered twice is taken once
  answered.push_back(card("zz"));   // and one not asked for not at all
  fake().route("POST", "/v1/orgs/o1/activities/cards", Reply::json(200, cards_of(answered).dump()));
  // a5 has a working route too, as has zz below, so scheduling either by mistake would succeed and
  // show up among the requests.
  for (const auto& id : ids_from(0, 100)) fake().route("POST", "/v1/orgs/o1/activities/" + id + "/schedules", Reply::json(200, "{}"));
  fake().route("POST", "/v1/orgs/o1/activities/zz/schedules", Reply::json(200, "{}"));

  // The cards have no proposals, so it is this `engage` alone that lets them be scheduled. Its
  // keys have to stand in the order in which the tool writes them, since the bodies are compared
  // as text.
  const Json like{{"reaction", "like"}, {"repost", false}, {"comment", nullptr}};
  auto bulk = answer("schedule_activities",
                     {{"activities", {{"from", "ids"}, {"activityIds", asked}}}, {"engage", like}, {"settle", false}});
  auto done = ids_from(0, 100);
  done.erase(done.begin() + 5);
  EXPECT_EQ(bulk["done"], done);
  EXPECT_EQ(bulk["skipped"], Json::parse(R"([{"id":"a5","reason":"there is no activity with this id"}])"));
  // 150 - 100 = 50. The skipped a5 is one of the hundred dealt with, so it is not counted again
  // here.
  EXPECT_EQ(bulk["remaining"], 50);

  auto sent = fake().requests();
  ASSERT_EQ(sent.size(), 100u) << "one look-up of the first hundred, then 99 schedules";
  // Here the repeated a0 is folded before the request, unlike in settle_activities, which sends
  // repeats on.
  EXPECT_EQ(Json::parse(sent[0].body), Json({{"ids", ids_from(0, 100)}}));
  // Request 0 is the look-up, so request i belongs to done[i - 1]: the schedules go out in the
  // order asked, and a5 leaves no gap.
  for (std::size_t i = 1; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].target, "/v1/orgs/o1/activities/" + done[i - 1] + "/schedules") << "in the paced queue";
    EXPECT_EQ(sent[i].body, like.dump());
  }
  // Both topics travel in one announcement, however many schedules were made.
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["schedules","activities"])"});
}

TEST_F(BulkTools, schedule_from_the_review_what_each_proposal_suggests) {
  struct Case {
    const char* id;
    Json proposal;
    Json schedules;
    Json engage;  // null: skipped for want of a proposal; "left out": never taken
  };
  const Json none = nullptr;
  // Only a written proposal is used, so the cancelled one is skipped despite its picked text. The
  // suggested reaction is taken as it is, and the action then adds the repost, the picked comment
  // or nothing. Without a suggestion, as for a reply, the reaction is null and the picked text is
  // sent. A suggested comment with no pick leaves just the reaction. A failed or cancelled
  // schedule does not hold an activity back; a scheduled, sending or done one does.
  const Case cases[] = {
      {"like-repost", proposal("comment", "written", suggest("like", "repost"), {"*c"}), Json::array(),
       {{"reaction", "like"}, {"repost", true}, {"comment", nullptr}}},
      {"comment-picked", proposal("comment", "written", suggest("insightful", "comment"), {"a", "*b"}), Json::array(),
       {{"reaction", "insightful"}, {"repost", false}, {"comment", "b"}}},
      {"comment-unpicked", proposal("comment", "written", suggest("like", "comment"), {"a"}), Json::array(),
       {{"reaction", "like"}, {"repost", false}, {"comment", nullptr}}},
      {"reaction-only", proposal("comment", "written", suggest("celebrate", "none"), {"*a"}), Json::array(),
       {{"reaction", "celebrate"}, {"repost", false}, {"comment", nullptr}}},
      {"reply", proposal("reply", "written", nullptr, {"x", "*y"}), Json::array(),
       {{"reaction", nullptr}, {"repost", false}, {"comment", "y"}}},
      {"unsuggested", proposal("comment", "written", nullptr, {"*z"}), Json::array(),
       {{"reaction", nullptr}, {"repost", false}, {"comment", "z"}}},
      {"writing", proposal("comment", "writing", suggest("like", "none")), Json::array(), none},
      {"failed", proposal("comment", "failed", nullptr), Json::array(), none},
      {"cancelled", proposal("reply", "cancelled", nullptr, {"*r"}), Json::array(), none},
      {"unproposed", nullptr, Json::array(), none},
      {"retried", proposal("comment", "written", suggest("love", "none")), schedule_with("failed"),
       {{"reaction", "love"}, {"repost", false}, {"comment", nullptr}}},
      {"given-up", proposal("comment", "written", suggest("love", "none")), schedule_with("cancelled"),
       {{"reaction", "love"}, {"repost", false}, {"comment", nullptr}}},
      {"waiting", proposal("comment", "written", suggest("like", "none")), schedule_with("scheduled"), "left out"},
      {"sending", proposal("comment", "written", suggest("like", "none")), schedule_with("sending"), "left out"},
      {"sent", proposal("comment", "written", suggest("like", "none")), schedule_with("done"), "left out"},
  };
  std::vector<Json> first, second;
  // Eight cases go on the first page and seven on the second. Both are far below the limit of 100,
  // so the walk has to go by `next` and not by how full a page is.
  for (std::size_t i = 0; i < std::size(cases); ++i)
    (i < 8 ? first : second).push_back(card(cases[i].id, cases[i].proposal, cases[i].schedules));
  fake().route("GET", "/v1/orgs/o1/review/cards?shelf=waiting&importance=low&limit=100",
               Reply::json(200, cards_of(first, "p2").dump()));
  // The second request has to repeat the shelf and the importance beside the cursor, or the walk
  // would go on through a different selection.
  fake().route("GET", "/v1/orgs/o1/review/cards?shelf=waiting&importance=low&from=p2&limit=100",
               Reply::json(200, cards_of(second).dump()));
  // Routes are set even for the cases that must not be scheduled, so that a wrong request would be
  // answered and then found when the targets are compared.
  for (const auto& c : cases) {
    fake().route("POST", std::string("/v1/orgs/o1/activities/") + c.id + "/schedules", Reply::json(200, "{}"));
    fake().route("POST", std::string("/v1/orgs/o1/activities/") + c.id + "/settle", Reply::json(200, "{}"));
  }
  // A refusal is the item's reason, and the activity is not settled.
  fake().route("POST", "/v1/orgs/o1/activities/given-up/schedules", Reply::refusal(400, "Scheduling is off."));

  auto bulk = answer("schedule_activities", {{"activities", {{"from", "review"}, {"importance", "low"}}}, {"settle", true}});
  Json done = Json::array(), skipped = Json::array();
  std::vector<std::string> expected_targets;
  for (const auto& c : cases) {
    // An activity with a live schedule is reported neither in `done` nor in `skipped`, so it
    // leaves no trace in the expected lists either.
    if (c.engage == "left out") continue;
    if (c.engage.is_null()) {
      skipped.push_back({{"id", c.id}, {"reason", "Claude has proposed nothing for it yet"}});
      continue;
    }
    // The body is joined to the target so that one comparison covers the path, what is sent and
    // the order. Each activity's settle follows directly on its own schedule, before the next
    // activity is begun.
    expected_targets.push_back(std::string("/v1/orgs/o1/activities/") + c.id + "/schedules " + c.engage.dump());
    if (std::string(c.id) == "given-up") {
      skipped.push_back({{"id", c.id}, {"reason", "Scheduling is off."}});
      continue;
    }
    expected_targets.push_back(std::string("/v1/orgs/o1/activities/") + c.id + "/settle");
    done.push_back(c.id);
  }
  EXPECT_EQ(bulk["done"], done);
  EXPECT_EQ(bulk["skipped"], skipped);
  // The three activities left out for a live schedule do not count as remaining, or a caller would
  // keep calling again for them.
  EXPECT_EQ(bulk["remaining"], 0);
  std::vector<std::string> targets;
  auto sent = fake().requests();
  // Starts at 2 to pass over the two page requests. Settle requests are compared by target alone.
  for (std::size_t i = 2; i < sent.size(); ++i)
    targets.push_back(sent[i].target + (sent[i].target.ends_with("/schedules") ? " " + sent[i].body : ""));
  EXPECT_EQ(targets, expected_targets);
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["schedules","activities"])"});
}

TEST_F(BulkTools, schedule_from_a_long_review_counts_what_it_left) {
  std::vector<Json> page;
  // Three of every 13 have a live schedule (i % 13 is 0, 1 or 2), which makes 30 of 130. a0 to a2
  // are among them, so the first one taken is a3; 129 % 13 is 12, so a129 is the last.
  for (int i = 0; i < 130; ++i)
    page.push_back(card("a" + std::to_string(i), proposal("comment", "written", suggest("like", "none")),
                        i % 13 < 3 ? schedule_with(i % 2 ? "done" : "sending") : Json::array()));
  // The first page has 24 live ones and so yields 76 activities; the other 24 have to come from
  // the second page. A walk that stopped after 100 cards, instead of 100 usable ones, would come
  // out short.
  std::vector<Json> first(page.begin(), page.begin() + 100), second(page.begin() + 100, page.end());
  fake().route("GET", "/v1/orgs/o1/review/cards", {Reply::json(200, cards_of(first, "a100").dump()),
                                                   Reply::json(200, cards_of(second).dump())});
  for (int i = 0; i < 130; ++i)
    fake().route("POST", "/v1/orgs/o1/activities/a" + std::to_string(i) + "/schedules", Reply::json(200, "{}"));
  auto bulk = answer("schedule_activities", {{"activities", {{"from", "review"}, {"importance", nullptr}}}, {"settle", false}});
  EXPECT_EQ(bulk["done"].size(), 100u);
  EXPECT_EQ(bulk["done"][0], "a3");
  EXPECT_EQ(bulk["done"][99], "a129");
  EXPECT_EQ(bulk["remaining"], 0) << "30 of 130 with a live schedule: the other 100 taken";
  auto sent = fake().requests();
  // A null importance is left out of the query string, whereas the settle body above carries it as
  // null.
  EXPECT_EQ(sent[0].target, "/v1/orgs/o1/review/cards?shelf=waiting&limit=100");
  EXPECT_EQ(sent[1].target, "/v1/orgs/o1/review/cards?shelf=waiting&from=a100&limit=100");
}

TEST_F(BulkTools, schedule_from_a_review_whose_cursor_comes_again_stops_before_scheduling) {
  const Json written = proposal("comment", "written", suggest("like", "none"));
  // The first page points on to a2, and the page at a2 points to a2 again. Following that would
  // never end, so a cursor that comes again is taken as a malformed answer. The refusal queued
  // behind the second page would give a different sentence if the walk asked once more.
  fake().route("GET", "/v1/orgs/o1/review/cards", Reply::json(200, cards_of({card("a1", written)}, "a2").dump()));
  fake().route("GET", "/v1/orgs/o1/review/cards?shelf=waiting&from=a2&limit=100",
               {Reply::json(200, cards_of({card("a2", written)}, "a2").dump()), Reply::refusal(400, "walked round again")});
  // Both activities could be scheduled, so it is the order of work that keeps them untouched: the
  // walk has to finish before the first schedule is sent.
  fake().route("POST", "/v1/orgs/o1/activities/a1/schedules", Reply::json(200, "{}"));
  fake().route("POST", "/v1/orgs/o1/activities/a2/schedules", Reply::json(200, "{}"));
  EXPECT_EQ(failure("schedule_activities", {{"activities", {{"from", "review"}, {"importance", nullptr}}}, {"settle", false}}),
            "the server answered 200 OK in an unexpected shape");
  EXPECT_EQ(fake().requests().size(), 2u) << "two pages, nothing scheduled";
  EXPECT_TRUE(announced().empty());
}

// The walk of the shelf counts what the cards it keeps hold, not their text: pages of cards of many
// one-letter tags end it once they hold more than one answer may take, though their text is far
// less, and nothing is scheduled.
TEST_F(BulkTools, schedule_from_a_review_counts_what_its_cards_hold_rather_than_their_text) {
  // The limit is shared by the whole process, so the old value is kept for putting back. 1 << 20
  // is 1,048,576 bytes, the 1 MiB named in the expected sentence.
  const auto saved = cloud::limits::answer_limit().exchange(std::size_t(1) << 20);
  const Json written = proposal("comment", "written", suggest("like", "none"));
  // 12 pages of 100 cards with 50 tags each hold 60,000 tags. In JSON a one-letter tag takes 4
  // bytes with its quotes and comma, so the text of them all is only about 240 KB.
  constexpr int pages = 12;
  for (int p = 0; p < pages; ++p) {
    std::vector<Json> cards;
    for (int i = p * 100; i < (p + 1) * 100; ++i) {
      Json c = card("a" + std::to_string(i), written);
      c["activity"]["tags"] = std::vector<std::string>(50, "a");
      cards.push_back(std::move(c));
    }
    const std::string from = p == 0 ? "" : "from=a" + std::to_string(p * 100) + "&";
    // Page p starts at card p * 100, so page 3 is asked for with from=a300. The last page has no
    // `next`, so a walk that the limit did not stop would ask for all twelve.
    fake().route("GET", "/v1/orgs/o1/review/cards?shelf=waiting&" + from + "limit=100",
                 Reply::json(200, cards_of(cards, p + 1 < pages ? Json("a" + std::to_string((p + 1) * 100)) : Json()).dump()));
  }
  const auto sentence =
      failure("schedule_activities", {{"activities", {{"from", "review"}, {"importance", nullptr}}}, {"settle", false}});
  // Put back before the checks, so that later tests run under the usual limit whatever the checks
  // find.
  cloud::limits::answer_limit().store(saved);
  EXPECT_EQ(sentence, "the server's answer passed 1 MiB, more than Quorvel reads in one answer");
  const auto sent = fake().requests();
  // Fewer than twelve requests means that the limit acted during the walk and not after it.
  EXPECT_LT(sent.size(), std::size_t(pages));
  for (const auto& r : sent) EXPECT_EQ(r.method, "GET") << r.target;
  EXPECT_TRUE(announced().empty());
}

TEST_F(BulkTools, schedule_nothing_more_once_signed_out_nor_anything_when_the_cards_fail) {
  fake().route("POST", "/v1/orgs/o1/activities/cards", Reply::refusal(503, "down"));
  // `repost` is enough by itself: `reaction` and `comment` may be left out of `engage`, while a
  // missing `repost` is refused.
  const Json args{{"activities", {{"from", "ids"}, {"activityIds", {"a1", "a2", "a3", "a4"}}}},
                  {"engage", {{"repost", true}}},
                  {"settle", false}};
  // Only the presence of a sentence is checked here, not its wording.
  auto unavailable = failure("schedule_activities", args);
  EXPECT_FALSE(unavailable.empty());
  EXPECT_TRUE(announced().empty()) << "nothing scheduled, nothing announced";

  // Takes the place of the 503 reply. a3 and a4 get no schedule routes, as no request for them is
  // expected.
  fake().route("POST", "/v1/orgs/o1/activities/cards",
               Reply::json(200, cards_of({card("a1"), card("a2"), card("a3"), card("a4")}).dump()));
  fake().route("POST", "/v1/orgs/o1/activities/a1/schedules", Reply::json(200, "{}"));
  fake().route("POST", "/v1/orgs/o1/activities/a2/schedules", Reply::refusal(401, "The session has ended."));
  fake().forget_requests();
  // A 401 midway gives an answer and not a failure, because a1 is already scheduled and the caller
  // has to learn of it. The reason given for a2 is repeated for a3 and a4 without asking the
  // server, and as all four are accounted for, `remaining` is 0.
  auto bulk = answer("schedule_activities", args);
  EXPECT_EQ(bulk, Json::parse(R"({"done":["a1"],"skipped":[{"id":"a2","reason":"The session has ended."},
      {"id":"a3","reason":"The session has ended."},{"id":"a4","reason":"The session has ended."}],"remaining":0})"));
  EXPECT_EQ(fake().requests().size(), 3u) << "the cards, a1 and a2; nothing after the signed-out answer";
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["schedules","activities"])"});

  fake().forget_requests();
  // The session ended with the answer for a2, so the same call now fails as a whole, before it
  // looks up the cards.
  EXPECT_EQ(failure("schedule_activities", args), "You're signed out. Sign in again.");
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(BulkTools, schedule_an_empty_selection_as_an_empty_answer_and_still_announce) {
  // An empty list is a valid selection, so the answer has its usual three keys. There is nothing
  // to look up, schedule or settle, and the call still counts as a success, which is why it
  // announces.
  EXPECT_EQ(answer("schedule_activities",
                   {{"activities", {{"from", "ids"}, {"activityIds", Json::array()}}}, {"settle", true}}),
            Json::parse(R"({"done":[],"skipped":[],"remaining":0})"));
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["schedules","activities"])"});
}

TEST_F(BulkTools, publish_their_schemas) {
  // Filled in the router's order, which Json keeps, so the order of the tools is part of the
  // golden text too. The tools' own descriptions are not put in, so editing those leaves the
  // golden file as it is.
  Json all = Json::object();
  for (const auto& route : bulk_router().routes())
    all[route.tool.name] = {{"input", *route.tool.input_schema}, {"output", *route.tool.output_schema}};
  testing::expect_golden("desktop/golden/mcp.bulk_schemas.json", all.dump(2) + "\n");
  const auto& settle = all["settle_activities"];
  // The record is closed, so its schema forbids extra keys at the top. The selection inside it
  // stays open, in line with the reader, which passes over keys that the chosen form does not use.
  EXPECT_EQ(settle["input"]["additionalProperties"], false);
  EXPECT_FALSE(settle["input"]["$defs"]["Activities"]["oneOf"][0].contains("additionalProperties"));
  EXPECT_FALSE(settle["output"].contains("title"));
  EXPECT_FALSE(settle["output"].contains("description"));
}

}  // namespace
}  // namespace quorvel::mcp
