/*
 * Exercises the schedule and engagement tools end to end against a fake API: arguments go in as
 * JSON, and the tests check the requests sent, the answer or error sentence, and the changes
 * announced. Small builders make the server's activities, cards and schedules, and schedules_page
 * wraps them as a page. Several tests depend on order, such as validation before any request,
 * every walk finished before a retry, or a card read before a write. Replies given as a list are
 * handed out in turn, so those tests also fix how often a path is asked.
 */
#include "mcp/schedules.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mcp/bulk.hpp"
#include "mcp/engagements.hpp"
#include "mcp/main_router.hpp"
#include "mcp/router.hpp"
#include "remote/walk.hpp"
#include "support/fake_api.hpp"
#include "support/tool_calls.hpp"
#include "transport/answer_limit.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;

// Takes the named tools from the main router, so the tests run against the real registrations. It
// is built once, on the first call.
const Router& schedule_router() {
  static const Router router =
      testing::tools_named(main_tool_router(), {"list_schedules", "cancel_schedule", "retry_schedule",
                                                "schedule_engagement", "retry_schedules", "record_engagement",
                                                "record_by_hand_on_activity", "list_engagements", "delete_engagement",
                                                "activities_for_comments"});
  return router;
}

// proposalId is what ties an activity to the schedules on a page; left null, the activity pairs
// with none of them.
Json activity(const std::string& id, const char* kind = "post", Json proposal_id = nullptr) {
  return {{"id", id}, {"leadId", "l1"}, {"leadUrl", "https://www.linkedin.com/in/ada"}, {"kind", kind},
          {"url", "https://www.linkedin.com/feed/update/urn:li:activity:" + id}, {"media", {{"images", Json::array()}}},
          {"tags", Json::array()}, {"createdAt", 1}, {"proposalId", std::move(proposal_id)}};
}

// A card with nothing proposed, scheduled or engaged; the tests that use it look just at its
// activity's id and kind.
Json card(const std::string& id, const char* kind = "post") {
  return {{"activity", activity(id, kind)}, {"proposal", nullptr}, {"schedules", Json::array()},
          {"engagements", Json::array()}, {"responses", Json::array()}};
}

// The ids of the cards' activities, in order.
std::vector<std::string> card_ids(const Json& cards) {
  std::vector<std::string> ids;
  for (const auto& c : cards) ids.push_back(c["activity"]["id"]);
  return ids;
}

// The cards keep the order given, which lets a test put the wanted card behind another one.
std::string cards_answer(std::vector<Json> cards) {
  Json out{{"cards", Json::array()}};
  for (auto& c : cards) out["cards"].push_back(std::move(c));
  return out.dump();
}

// A schedule of a proposal's part ("reaction", "repost" or "comment").
Json schedule(const std::string& id, const std::string& proposal, const char* part, const char* status = "failed",
              std::string text = "") {
  // The key order matters: one test compares a whole schedule with this one, and ordered JSON
  // objects compare key by key in sequence. The part's own key therefore follows `part`, and
  // update appends the shared keys after it.
  Json s{{"id", id}, {"proposalId", proposal}, {"part", part}};
  // A reaction carries `reaction` and a comment carries `text`; a repost gets neither key.
  if (std::string(part) == "reaction") s["reaction"] = "like";
  if (std::string(part) == "comment") s["text"] = text.empty() ? "Well said!" : text;
  s.update(Json{{"dueAt", 1}, {"status", status}, {"engagementId", nullptr}, {"error", nullptr}, {"createdAt", 1},
                {"updatedAt", 1}});
  return s;
}

// A null next marks the last page. The activities stand beside the schedules, not inside them, as
// the tool does the pairing itself.
std::string schedules_page(std::vector<Json> schedules, std::vector<Json> activities = {}, Json next = nullptr) {
  Json out{{"schedules", Json::array()}, {"activities", Json::array()}, {"next", std::move(next)}};
  for (auto& s : schedules) out["schedules"].push_back(std::move(s));
  for (auto& a : activities) out["activities"].push_back(std::move(a));
  return out.dump();
}

// Starts the harness with the organisation o1, so the expected paths begin with /v1/orgs/o1.
class ScheduleTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  ScheduleTools() : ToolHarness(&schedule_router) {}
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }

  // The requests as "METHOD target" in the order recorded, so a test can tell reads from writes by
  // their prefix.
  std::vector<std::string> targets() {
    std::vector<std::string> out;
    for (const auto& r : fake().requests()) out.push_back(r.method + " " + r.target);
    return out;
  }
};

TEST_F(ScheduleTools, list_schedules_bounds_the_limit_and_sends_the_statuses_as_given) {
  fake().route("GET", "/v1/orgs/o1/schedules", Reply::json(200, schedules_page({})));
  struct Case {
    Json arguments;
    const char* target;
  };
  // The statuses are joined by an encoded comma with repeats kept, and an empty list still sends
  // `status=`. A null cursor or limit acts like a missing one: the last case asks for 50, while 0
  // becomes 1 and 500 becomes 100.
  const Case cases[] = {
      {{{"statuses", {"scheduled", "sending"}}}, "/v1/orgs/o1/schedules?status=scheduled%2Csending&limit=50"},
      {{{"statuses", {"failed", "failed"}}, {"limit", 0}}, "/v1/orgs/o1/schedules?status=failed%2Cfailed&limit=1"},
      {{{"statuses", Json::array()}, {"limit", 500}, {"cursor", nullptr}}, "/v1/orgs/o1/schedules?status=&limit=100"},
      {{{"statuses", {"done"}}, {"cursor", "s 9"}, {"limit", nullptr}}, "/v1/orgs/o1/schedules?status=done&from=s%209&limit=50"},
  };
  for (const auto& c : cases) {
    fake().forget_requests();
    // The server's page also has an `activities` list; the answer leaves it out, since each
    // schedule carries its own activity.
    EXPECT_EQ(answer("list_schedules", c.arguments), Json::parse(R"({"schedules":[],"next":null})"));
    ASSERT_EQ(fake().requests().size(), 1u);
    EXPECT_EQ(fake().requests()[0].target, c.target) << c.arguments.dump();
  }
  // Refusals made while the arguments are read, before any request. `statuses` must be present
  // even though it may be empty, and a negative limit is refused where 0 is raised to 1.
  const std::pair<Json, const char*> refused[] = {
      {Json::object(), "missing field `statuses`"},
      {{{"statuses", {"waiting"}}},
       "unknown variant `waiting`, expected one of `scheduled`, `sending`, `done`, `failed`, `cancelled`"},
      {{{"statuses", Json::array()}, {"limit", -1}}, "invalid value: integer `-1`, expected u32"},
  };
  fake().forget_requests();
  for (const auto& [arguments, message] : refused) {
    auto result = ask("list_schedules", arguments);
    ASSERT_FALSE(result.ok()) << arguments.dump();
    EXPECT_EQ(result.error().message, std::string("failed to deserialize parameters: ") + message);
  }
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(ScheduleTools, list_schedules_pairs_each_with_the_first_activity_of_its_proposal_and_cuts_long_pages) {
  // s2's proposal has two activities: the first is taken; s3's has none on the page.
  fake().route("GET", "/v1/orgs/o1/schedules",
               Reply::json(200, schedules_page({schedule("s1", "p1", "reaction"), schedule("s2", "p2", "repost"),
                                                schedule("s3", "p3", "repost")},
                                               {activity("a1", "post", "p1"), activity("a2", "post", "p2"),
                                                activity("a9", "post", "p2")},
                                               "s4")));
  // Three short cards fit the budget, so the server's own next, s4, is kept.
  auto page = answer("list_schedules", {{"statuses", {"failed"}}});
  ASSERT_EQ(page["schedules"].size(), 3u);
  EXPECT_EQ(page["schedules"][0]["activity"]["id"], "a1");
  EXPECT_EQ(page["schedules"][1]["activity"]["id"], "a2");
  EXPECT_TRUE(page["schedules"][2]["activity"].is_null());
  // The schedule passes through unchanged, down to its null fields.
  EXPECT_EQ(page["schedules"][0]["schedule"], schedule("s1", "p1", "reaction"));
  EXPECT_EQ(page["next"], "s4");

  // Long comments: two cards fit in the budget, the third starts the next page even after the last page.
  const std::string long_text(15000, 'x');
  // Each comment alone is 15000 bytes: two cards come to a little over 30000, while a third would
  // bring them past 45000 and over the budget of 40000. The server named no next page, so s3 comes
  // from the cut.
  fake().route("GET", "/v1/orgs/o1/schedules",
               Reply::json(200, schedules_page({schedule("s1", "p1", "comment", "done", long_text),
                                                schedule("s2", "p1", "comment", "done", long_text),
                                                schedule("s3", "p1", "comment", "done", long_text)})));
  page = answer("list_schedules", {{"statuses", {"done"}}});
  EXPECT_EQ(page["schedules"].size(), 2u);
  EXPECT_EQ(page["next"], "s3");

  // One card over the budget is answered alone.
  const std::string longer(41000, 'y');
  // The first card is past the budget by its comment alone and is still kept; s2, though short,
  // has to wait for the next page.
  fake().route("GET", "/v1/orgs/o1/schedules",
               Reply::json(200, schedules_page({schedule("s1", "p1", "comment", "done", longer),
                                                schedule("s2", "p1", "repost", "done")})));
  page = answer("list_schedules", {{"statuses", {"done"}}});
  ASSERT_EQ(page["schedules"].size(), 1u);
  EXPECT_EQ(page["next"], "s2");
  // Listing changes nothing, so none of the calls above announces anything.
  EXPECT_TRUE(announced().empty());
}

TEST_F(ScheduleTools, cancel_and_retry_send_an_empty_object_to_the_encoded_schedule) {
  // The slash in the id is encoded, so it cannot split the path. The replies, an unrelated object
  // and a bare null, show that the body of a success is not looked at.
  fake().route("POST", "/v1/orgs/o1/schedules/a%2Fb/cancel", Reply::json(200, R"({"whatever":1})"));
  fake().route("POST", "/v1/orgs/o1/schedules/a%2Fb/retry", Reply::json(200, "null"));
  fake().route("POST", "/v1/orgs/o1/schedules/s2/retry", Reply::refusal(409, "this schedule did not fail"));
  // The message is the tool's fixed sentence, whatever the server put in its reply.
  EXPECT_EQ(answer("cancel_schedule", {{"scheduleId", "a/b"}}), Json::parse(R"({"message":"Cancelled."})"));
  EXPECT_EQ(answer("retry_schedule", {{"scheduleId", "a/b"}}), Json::parse(R"({"message":"Scheduled again."})"));
  EXPECT_FALSE(failure("retry_schedule", {{"scheduleId", "s2"}}).empty());
  auto sent = fake().requests();
  ASSERT_EQ(sent.size(), 3u);
  for (const auto& r : sent) EXPECT_EQ(r.body, "{}");
  // The refused retry announces nothing.
  EXPECT_EQ(announced(), (std::vector<std::string>{R"(["schedules"])", R"(["schedules"])"}));
}

TEST_F(ScheduleTools, schedule_engagement_sends_all_three_keys_and_announces_once_answered_even_when_refused) {
  // The same two routes serve both calls: the first takes the schedule, the second gives the card
  // that is read back as the answer.
  fake().route("POST", "/v1/orgs/o1/activities/a1/schedules", Reply::json(200, "{}"));
  fake().route("POST", "/v1/orgs/o1/activities/cards", Reply::json(200, cards_answer({card("a9"), card("a1")})));
  // The asked activity's card, though the server answers another beside it.
  EXPECT_EQ(answer("schedule_engagement", {{"activityId", "a1"}, {"engage", {{"repost", true}}}, {"now", true}})
                ["activity"]["id"],
            "a1");
  EXPECT_EQ(answer("schedule_engagement",
                   {{"activityId", "a1"}, {"engage", {{"comment", "Hi"}, {"repost", false}, {"reaction", "love"}}},
                    {"now", false}})["activity"]["id"],
            "a1");
  auto sent = fake().requests();
  // Two requests for each call: the schedule, then the cards.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].target, "/v1/orgs/o1/activities/a1/schedules?now=true");
  // The parts left out are sent as null and the keys keep one order, whichever order the caller
  // used. In the second call the caller gives comment, repost, reaction, and the body still starts
  // with the reaction.
  EXPECT_EQ(sent[0].body, R"({"reaction":null,"repost":true,"comment":null})");
  EXPECT_EQ(sent[1].body, R"({"ids":["a1"]})");
  // With now false the query is left off altogether instead of being sent as now=false.
  EXPECT_EQ(sent[2].target, "/v1/orgs/o1/activities/a1/schedules");
  EXPECT_EQ(sent[2].body, R"({"reaction":"love","repost":false,"comment":"Hi"})");

  // Drops the announcements of the two calls above, so that the next reading holds just what the
  // refused one adds.
  announced_since();
  fake().route("POST", "/v1/orgs/o1/activities/a2/schedules", Reply::refusal(400, "scheduling is off"));
  EXPECT_EQ(failure("schedule_engagement", {{"activityId", "a2"}, {"engage", {{"repost", true}}}, {"now", false}}),
            "scheduling is off");
  // The server's refusal still leads to an announcement, unlike the refused retry of a single
  // schedule.
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["schedules","activities"])"});
  // Scheduled, but the card is not in the answer.
  fake().route("POST", "/v1/orgs/o1/activities/a3/schedules", Reply::json(200, "{}"));
  // The cards route still answers with a9 and a1. The schedule for a3 has been accepted by then,
  // so this error does not mean that nothing was scheduled; hence the announcement checked next.
  EXPECT_EQ(failure("schedule_engagement", {{"activityId", "a3"}, {"engage", {{"repost", true}}}, {"now", false}}),
            "no activity with id a3");
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["schedules","activities"])"});

  // The first call left out reaction and comment and was accepted, while repost has no default and
  // has to be given.
  auto missing = ask("schedule_engagement", {{"activityId", "a1"}, {"engage", {{"reaction", "like"}}}, {"now", true}});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "failed to deserialize parameters: missing field `repost`");
}

TEST_F(ScheduleTools, retry_schedules_by_id_tries_each_in_order_at_most_a_hundred) {
  std::vector<std::string> ids;
  for (int i = 0; i < 150; ++i) ids.push_back("s" + std::to_string(i));
  // s1 gives way to a second s0, so the list still has 150 entries and the first hundred are s0,
  // s0, s2 and so on up to s99.
  ids[1] = "s0";  // a repeat is tried again
  // The two replies go out in turn: the first try of s0 succeeds and the repeat is refused.
  fake().route("POST", "/v1/orgs/o1/schedules/s0/retry",
               std::vector<Reply>{Reply::json(200, "{}"), Reply::refusal(409, "this schedule was retried already")});
  fake().route("POST", "/v1/orgs/o1/schedules/s5/retry", Reply::refusal(404, "no such schedule"));
  // s5 is passed over so that its 404 stands, and s1 needs no route because it is no longer in the
  // list.
  for (int i = 2; i < 150; ++i)
    if (i != 5) fake().route("POST", "/v1/orgs/o1/schedules/s" + std::to_string(i) + "/retry", Reply::json(200, "{}"));

  auto bulk = answer("retry_schedules", {{"schedules", {{"from", "ids"}, {"scheduleIds", ids}}}});
  // 150 entries less the 100 tried leaves 50. Of those tried, the second s0 and s5 are refused,
  // which leaves 98 done; with one of the s0 entries and s1 gone from the front, done[1] is s2.
  EXPECT_EQ(bulk["remaining"], 50);
  ASSERT_EQ(bulk["done"].size(), 98u);
  EXPECT_EQ(bulk["done"][0], "s0");
  EXPECT_EQ(bulk["done"][1], "s2");
  EXPECT_EQ(bulk["done"][97], "s99");
  // A refused retry is noted and the batch goes on, so s0 shows up both among the done and among
  // the skipped.
  ASSERT_EQ(bulk["skipped"].size(), 2u);
  EXPECT_EQ(bulk["skipped"][0]["id"], "s0");
  EXPECT_EQ(bulk["skipped"][1]["id"], "s5");
  auto sent = fake().requests();
  ASSERT_EQ(sent.size(), 100u);
  EXPECT_EQ(sent[99].target, "/v1/orgs/o1/schedules/s99/retry");
  for (const auto& r : sent) EXPECT_EQ(r.body, "{}");
  // One announcement covers the whole batch, not one for each retry.
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["schedules"])"});

  // Nothing named: nothing sent, still announced.
  fake().forget_requests();
  EXPECT_EQ(answer("retry_schedules", {{"schedules", {{"from", "ids"}, {"scheduleIds", Json::array()}}}}),
            Json::parse(R"({"done":[],"skipped":[],"remaining":0})"));
  EXPECT_TRUE(fake().requests().empty());
  // The earlier batch's announcement may be among these, so just the latest is looked at.
  EXPECT_EQ(announced_since().back(), R"(["schedules"])");
}

TEST_F(ScheduleTools, retry_schedules_of_all_takes_the_first_listed_failure_of_each_part_with_nothing_waiting) {
  // p1's comment failed twice (f1 listed first), its reaction once while its comment waits again;
  // p2's repost failed and is being sent again; p3's comment failed on the second page.
  fake().route("GET", "/v1/orgs/o1/schedules?status=failed&limit=100",
               Reply::json(200, schedules_page({schedule("f1", "p1", "comment"), schedule("f2", "p1", "comment"),
                                                schedule("f3", "p1", "reaction"), schedule("f4", "p2", "repost")},
                                               {activity("a1", "post", "p1")}, "f5")));
  // Reached by passing the first page's next back as `from`. f6 is p1's repost, and w1 below is
  // waiting for that same part, so f6 is not retried.
  fake().route("GET", "/v1/orgs/o1/schedules?status=failed&from=f5&limit=100",
               Reply::json(200, schedules_page({schedule("f5", "p3", "comment"), schedule("f6", "p1", "repost")})));
  fake().route("GET", "/v1/orgs/o1/schedules?status=scheduled&limit=100",
               Reply::json(200, schedules_page({schedule("w1", "p1", "repost", "scheduled", "other text")})));
  // w2 is p2's repost on its way out, which rules out f4: a part being sent counts like one that
  // waits. Retrying it would send the same repost twice.
  fake().route("GET", "/v1/orgs/o1/schedules?status=sending&limit=100",
               Reply::json(200, schedules_page({schedule("w2", "p2", "repost", "sending")})));
  for (const char* id : {"f1", "f3", "f5"})
    fake().route("POST", std::string("/v1/orgs/o1/schedules/") + id + "/retry", Reply::json(200, "{}"));

  // With "all" the given scheduleIds play no part: x is neither tried nor reported. Of the six
  // failures, f2 repeats f1's part and f4 and f6 are under way again, which leaves f1, f3 and f5.
  EXPECT_EQ(answer("retry_schedules", {{"schedules", {{"from", "all"}, {"scheduleIds", {"x"}}}}}),
            Json::parse(R"({"done":["f1","f3","f5"],"skipped":[],"remaining":0})"));
  // Just the POSTs are compared, because the three walks run at once and the order of their reads
  // is not settled.
  std::vector<std::string> retries;
  for (const auto& t : targets())
    if (t.starts_with("POST")) retries.push_back(t);
  EXPECT_EQ(retries, (std::vector<std::string>{"POST /v1/orgs/o1/schedules/f1/retry", "POST /v1/orgs/o1/schedules/f3/retry",
                                               "POST /v1/orgs/o1/schedules/f5/retry"}));
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["schedules"])"});
}

TEST_F(ScheduleTools, retry_schedules_of_all_stops_at_a_failing_walk_before_any_retry) {
  // f1 could be retried as far as this page tells; it is the failing sending walk that prevents
  // it, since without that list the tool cannot know whether the part is already going out.
  fake().route("GET", "/v1/orgs/o1/schedules?status=failed&limit=100",
               Reply::json(200, schedules_page({schedule("f1", "p1", "comment")})));
  fake().route("GET", "/v1/orgs/o1/schedules?status=scheduled&limit=100", Reply::json(200, schedules_page({})));
  fake().route("GET", "/v1/orgs/o1/schedules?status=sending&limit=100", Reply::refusal(400, "the queue is busy"));
  EXPECT_EQ(failure("retry_schedules", {{"schedules", {{"from", "all"}}}}), "the queue is busy");
  // The walks come before any write, so a failed one leaves the schedules as they were, and with
  // nothing changed there is nothing to announce.
  for (const auto& t : targets()) EXPECT_TRUE(t.starts_with("GET")) << t;
  EXPECT_TRUE(announced().empty());

  // `from` selects the shape of the argument: "ids" needs its list, a value other than the two is
  // refused, and a field beside `schedules` is not ignored.
  const std::pair<Json, const char*> refused[] = {
      {{{"schedules", {{"from", "some"}}}}, "unknown variant `some`, expected `ids` or `all`"},
      {{{"schedules", {{"from", "ids"}}}}, "missing field `scheduleIds`"},
      {{{"schedules", {{"from", "all"}}}, {"limit", 1}}, "unknown field `limit`, expected `schedules`"},
  };
  for (const auto& [arguments, message] : refused) {
    auto result = ask("retry_schedules", arguments);
    ASSERT_FALSE(result.ok()) << arguments.dump();
    EXPECT_EQ(result.error().message, std::string("failed to deserialize parameters: ") + message);
  }
}

TEST_F(ScheduleTools, retry_schedules_of_all_stops_when_the_walk_is_given_a_cursor_again) {
  // The three walks run at once and the first to fail ends the others, so each case lets one walk
  // go round while the others end on their own.
  const auto failed_round = [&] {
    // f2 leads to f3, which leads back to f2: the walk stops there rather than going round.
    fake().route("GET", "/v1/orgs/o1/schedules?status=failed&limit=100",
                 Reply::json(200, schedules_page({schedule("f1", "p1", "comment")}, {}, "f2")));
    // The second reply is a trap: a walk that asked for f2 again would end with this refusal and
    // not with the sentence expected below.
    fake().route("GET", "/v1/orgs/o1/schedules?status=failed&from=f2&limit=100",
                 {Reply::json(200, schedules_page({schedule("f2", "p2", "comment")}, {}, "f3")),
                  Reply::refusal(400, "walked round again")});
    // Points back to f2, a cursor that is already used though not the latest one, so comparing
    // with just the previous cursor would miss it.
    fake().route("GET", "/v1/orgs/o1/schedules?status=failed&from=f3&limit=100",
                 Reply::json(200, schedules_page({schedule("f3", "p3", "comment")}, {}, "f2")));
    fake().route("GET", "/v1/orgs/o1/schedules?status=sending&limit=100", Reply::json(200, schedules_page({})));
  };
  // Here the failed walk ends after one page and the sending walk is the one that gets stuck.
  const auto sending_again = [&] {
    // Routed again without a next, as the case before left this page leading to f2.
    fake().route("GET", "/v1/orgs/o1/schedules?status=failed&limit=100",
                 Reply::json(200, schedules_page({schedule("f1", "p1", "comment")})));
    // The same cursor answered again at once.
    fake().route("GET", "/v1/orgs/o1/schedules?status=sending&limit=100",
                 Reply::json(200, schedules_page({}, {}, "s1")));
    // s1 names itself as its next page. Its page is empty too, but the repeat is caught on its
    // first visit, long before a run of empty pages could matter.
    fake().route("GET", "/v1/orgs/o1/schedules?status=sending&from=s1&limit=100",
                 {Reply::json(200, schedules_page({}, {}, "s1")), Reply::refusal(400, "walked round again")});
  };
  struct Case {
    std::function<void()> routes;
    const char* walked_once;
  };
  // walked_once is the page a circling walk would come back to; asking for it exactly once shows
  // that the circle was noticed from the cursor alone.
  const Case cases[] = {
      {failed_round, "/v1/orgs/o1/schedules?status=failed&from=f2&limit=100"},
      {sending_again, "/v1/orgs/o1/schedules?status=sending&from=s1&limit=100"},
  };
  for (const auto& c : cases) {
    fake().forget_requests();
    fake().route("GET", "/v1/orgs/o1/schedules?status=scheduled&limit=100", Reply::json(200, schedules_page({})));
    c.routes();
    // A repeated cursor is reported as a malformed answer even though each page is well formed by
    // itself.
    EXPECT_EQ(failure("retry_schedules", {{"schedules", {{"from", "all"}}}}),
              "the server answered 200 OK in an unexpected shape")
        << c.walked_once;
    // Requests are forgotten at the start of each case, so this counts the current walk alone.
    EXPECT_EQ(fake().count("GET", c.walked_once), 1u);
    for (const auto& t : targets()) EXPECT_TRUE(t.starts_with("GET")) << t;
    EXPECT_TRUE(announced().empty());
  }
}

TEST_F(ScheduleTools, retry_schedules_of_all_stops_when_the_server_hands_out_empty_pages_without_end) {
  // The failed and scheduled walks have their own routes and end after one page, which leaves the
  // handler below to answer the sending walk.
  fake().route("GET", "/v1/orgs/o1/schedules?status=failed&limit=100",
               Reply::json(200, schedules_page({schedule("f1", "p1", "comment")})));
  fake().route("GET", "/v1/orgs/o1/schedules?status=scheduled&limit=100", Reply::json(200, schedules_page({})));
  // Every page of the sending ones is empty and names a cursor never given before.
  std::atomic<int> handed{0};
  // The count goes into the cursor, s1, s2 and so on, so the check for a repeated cursor cannot
  // end this walk; the limit on empty pages has to.
  fake().handle("/v1/orgs/o1/schedules", [&](const testing::Recorded&) {
    return Reply::json(200, schedules_page({}, {}, "s" + std::to_string(++handed)));
  });
  EXPECT_EQ(failure("retry_schedules", {{"schedules", {{"from", "all"}}}}),
            "the server answered 200 OK in an unexpected shape");
  // The walk puts up with most_empty_pages of them and gives up on the next one, hence the one
  // more.
  EXPECT_EQ(handed.load(), int(remote::most_empty_pages) + 1);
  for (const auto& t : targets()) EXPECT_TRUE(t.starts_with("GET")) << t;
  EXPECT_TRUE(announced().empty());
}

// Pages that each hold a long schedule, without end: the walk holds every item it read, so it ends
// once its pages together pass what one answer may take, with that answer's sentence.
TEST_F(ScheduleTools, retry_schedules_of_all_stops_once_the_pages_together_pass_what_one_answer_may_take) {
  // Lowered to 1 MiB so that a few pages are enough to pass it. The value is shared by the process
  // and is put back before the checks below.
  const auto saved = cloud::limits::answer_limit().exchange(std::size_t(1) << 20);
  fake().route("GET", "/v1/orgs/o1/schedules?status=failed&limit=100",
               Reply::json(200, schedules_page({schedule("f1", "p1", "comment")})));
  fake().route("GET", "/v1/orgs/o1/schedules?status=scheduled&limit=100", Reply::json(200, schedules_page({})));
  const std::string comment(std::size_t(100) << 10, 'w');
  std::atomic<int> handed{0};
  // Each page holds one schedule and names a new cursor, so neither the limit on empty pages nor
  // the check for repeats applies. What ends the walk is the total size, though each page by
  // itself is about a tenth of the limit.
  fake().handle("/v1/orgs/o1/schedules", [&](const testing::Recorded&) {
    const std::string n = std::to_string(++handed);
    return Reply::json(200, schedules_page({schedule("s" + n, "p" + n, "comment", "sending", comment)}, {}, "s" + n));
  });
  const std::string sentence = failure("retry_schedules", {{"schedules", {{"from", "all"}}}});
  cloud::limits::answer_limit().store(saved);
  EXPECT_EQ(sentence, "the server's answer passed 1 MiB, more than Quorvel reads in one answer");
  // Ten pages of a tenth of it each, and the one that passed it.
  EXPECT_GE(handed.load(), 10);
  EXPECT_LE(handed.load(), 12);
  for (const auto& t : targets()) EXPECT_TRUE(t.starts_with("GET")) << t;
  EXPECT_TRUE(announced().empty());
}

TEST_F(ScheduleTools, record_engagement_answers_a_conflict_with_the_sentence_of_the_part_sent) {
  fake().route("POST", "/v1/orgs/o1/activities/cards", Reply::json(200, cards_answer({card("a1")})));
  fake().route("POST", "/v1/orgs/o1/activities/a1/engagements", Reply::refusal(409, "exists"));
  struct Case {
    Json made;
    const char* sentence;
  };
  // The server's word "exists" is the same in each case; the sentence is chosen by the part that
  // was sent. For an unreaction the conflict means the opposite of the rest: there is nothing to
  // undo.
  const Case cases[] = {
      {{{"part", "reaction"}, {"reaction", "funny"}}, "this reaction is recorded already"},
      {{{"part", "unreaction"}, {"urn", "urn:li:share:1"}}, "there is no reaction to take back"},
      {{{"part", "repost"}}, "this post is reposted already"},
      {{{"part", "comment"}, {"text", " Well said! "}, {"urn", "urn:li:comment:(activity:1,2)"}},
       "this comment is recorded already"},
  };
  for (const auto& c : cases) {
    fake().forget_requests();
    EXPECT_EQ(failure("record_engagement", {{"activityId", "a1"}, {"made", c.made}}), c.sentence) << c.made.dump();
    // card, write, and no second card
    ASSERT_EQ(fake().requests().size(), 2u);
  }
  // The requests are those of the last case, the comment. Its text goes out without the spaces
  // around it, while the urn is sent as given.
  EXPECT_EQ(fake().requests()[1].body,
            R"j({"made":{"part":"comment","text":"Well said!","urn":"urn:li:comment:(activity:1,2)"},"source":"claude"})j");
  EXPECT_TRUE(announced().empty());
}

TEST_F(ScheduleTools, record_engagement_checks_in_order_then_answers_the_card_read_again) {
  // One reply for each read of a card, in turn: the refused repost takes the first, the successful
  // comment the second before its write and the third after it, and the unknown activity gets the
  // empty list.
  fake().route("POST", "/v1/orgs/o1/activities/cards",
               std::vector<Reply>{Reply::json(200, cards_answer({card("c1", "comment")})),
                                  Reply::json(200, cards_answer({card("c1", "comment")})),
                                  Reply::json(200, cards_answer({card("c1", "comment")})),
                                  Reply::json(200, cards_answer({}))});
  fake().route("POST", "/v1/orgs/o1/activities/c1/engagements", Reply::json(201, "{}"));
  // Line breaks and a no-break space count as blank as well. The text is checked before the card
  // is read, so no request goes out.
  EXPECT_EQ(failure("record_engagement", {{"activityId", "c1"}, {"made", {{"part", "comment"}, {"text", " \n\u00a0"}}}}),
            "the comment is empty");
  EXPECT_TRUE(fake().requests().empty());
  // This rule needs the activity's kind, which is known once the card has been read, so the
  // refusal costs one request but no write.
  EXPECT_EQ(failure("record_engagement", {{"activityId", "c1"}, {"made", {{"part", "repost"}}}}),
            "a lead's comment only gets a reply: it cannot be reacted to or reposted");
  EXPECT_EQ(answer("record_engagement", {{"activityId", "c1"}, {"made", {{"part", "comment"}, {"text", "Thanks"}}}})
                ["activity"]["kind"],
            "comment");
  // The refused repost's card, then card, write, card.
  EXPECT_EQ(fake().requests().size(), 4u);
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["engagements","activities"])"});
  // The cards answer is empty, so the call stops before a write to an activity that was not found.
  EXPECT_EQ(failure("record_engagement", {{"activityId", "zz"}, {"made", {{"part", "repost"}}}}), "no activity with id zz");

  // A comment and an unreaction may carry a urn, as the conflict cases show; a reaction may not,
  // and the extra field is refused instead of dropped.
  auto refused = ask("record_engagement", {{"activityId", "c1"}, {"made", {{"part", "reaction"}, {"reaction", "like"},
                                                                           {"urn", "u"}}}});
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().message.find("unknown field `urn`"), std::string::npos) << refused.error().message;
}

TEST_F(ScheduleTools, record_by_hand_posts_what_linkedin_names_and_announces_only_for_cards) {
  // Both the kind and the blank text are wrong here, and the sentence about the kind shows which
  // is checked first.
  EXPECT_EQ(failure("record_by_hand_on_activity",
                    {{"kind", "reaction"}, {"linkedinId", "7"}, {"made", {{"part", "comment"}, {"text", " "}}}}),
            "only a lead's post or comment can be engaged with");
  EXPECT_EQ(failure("record_by_hand_on_activity",
                    {{"kind", "post"}, {"linkedinId", "7"}, {"made", {{"part", "comment"}, {"text", "\t\n"}}}}),
            "the comment is empty");
  EXPECT_TRUE(fake().requests().empty());

  // The three replies serve the three calls below in turn: no activities, two activities, and a
  // null where the list should be.
  fake().route("POST", "/v1/orgs/o1/engaged",
               std::vector<Reply>{Reply::json(200, R"({"activities":[],"next":null})"),
                                  Reply::json(200, Json{{"activities", {activity("a1"), activity("a2")}}}.dump()),
                                  Reply::json(200, R"({"activities":null})")});
  fake().route("POST", "/v1/orgs/o1/activities/cards", Reply::json(200, cards_answer({card("a1"), card("a2")})));
  // An empty list is a success: nothing the server holds matched, so no cards are read and nothing
  // is announced.
  EXPECT_EQ(answer("record_by_hand_on_activity", {{"kind", "comment"}, {"linkedinId", " 7516 "}, {"made", {{"part", "repost"}}}}),
            Json::parse(R"({"activities":[]})"));
  EXPECT_TRUE(announced().empty());
  auto recorded = answer("record_by_hand_on_activity",
                         {{"kind", "post"}, {"linkedinId", "7515"}, {"made", {{"part", "comment"}, {"text", " Hi "}}}});
  // The ids the server returns are looked up as cards, and the answer holds those cards, not the
  // bare activities.
  EXPECT_EQ(card_ids(recorded["activities"]), (std::vector<std::string>{"a1", "a2"}));
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["engagements","activities"])"});
  EXPECT_EQ(failure("record_by_hand_on_activity", {{"kind", "post"}, {"linkedinId", "1"}, {"made", {{"part", "repost"}}}}),
            "the server answered 200 OK in an unexpected shape");
  // The count covers the whole test, so it is still the one from the second call; the malformed
  // answer added none.
  EXPECT_EQ(announced().size(), 1u);

  auto sent = fake().requests();
  // Three posts to `engaged` and a single read of cards, for the one call that found activities.
  ASSERT_EQ(sent.size(), 4u);
  // The id keeps its surrounding spaces, whereas the comment's text in the next body has been
  // trimmed. A urn that was not given is sent as null.
  EXPECT_EQ(sent[0].body, R"({"kind":"comment","linkedinId":" 7516 ","made":{"part":"repost","urn":null}})");
  EXPECT_EQ(sent[1].body, R"({"kind":"post","linkedinId":"7515","made":{"part":"comment","text":"Hi","urn":null}})");
  EXPECT_EQ(sent[2].body, R"({"ids":["a1","a2"]})");
}

TEST_F(ScheduleTools, answers_that_name_no_activities_fail_with_the_status_in_the_sentence) {
  struct Case {
    const char* what;
    Reply reply;
    const char* sentence;
  };
  // The statuses differ on purpose: each is a success, and the sentence has to repeat the code and
  // phrase that came with the body. The second case holds a record written as a bare array, which
  // is refused although it is valid JSON.
  const Case cases[] = {
      {"no activities", Reply::json(200, "{}"), "the server answered 200 OK in an unexpected shape"},
      {"the record as the array of its values", Reply::json(201, Json::array({Json::array()}).dump()),
       "the server answered 201 Created in an unexpected shape"},
      {"an activity of an unknown kind",
       Reply::json(202, Json{{"activities", {activity("a1", "story")}}}.dump()),
       "the server answered 202 Accepted in an unexpected shape"},
      {"not JSON", Reply::json(200, "{\"activities\":["), "the server answered 200 OK in an unexpected shape"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both tools read the same kind of answer, so each case is tried on both paths and has to give
    // the same sentence.
    fake().route("POST", "/v1/orgs/o1/engaged", c.reply);
    fake().route("POST", "/v1/orgs/o1/engaged/comments", c.reply);
    EXPECT_EQ(failure("record_by_hand_on_activity", {{"kind", "post"}, {"linkedinId", "1"}, {"made", {{"part", "repost"}}}}),
              c.sentence);
    EXPECT_EQ(failure("activities_for_comments", {{"commentUrns", {"urn:li:comment:(activity:1,2)"}}}), c.sentence);
  }
  // The answer is refused before its ids are used, so not even the activity of unknown kind is
  // looked up.
  for (const auto& t : targets()) EXPECT_FALSE(t.ends_with("/activities/cards")) << t;
  EXPECT_TRUE(announced().empty());
}

TEST_F(ScheduleTools, list_delete_and_find_by_comments_reach_their_paths) {
  const Json engagement = {{"id", "e1"}, {"activityId", "a/1"}, {"part", "repost"}, {"linkedinUrn", nullptr},
                           {"source", "extension"}, {"madeAt", 1}, {"undoneAt", nullptr}, {"createdAt", 1}};
  // The activity's id has its slash encoded in the path, and the engagement comes back to the
  // caller field for field.
  fake().route("GET", "/v1/orgs/o1/activities/a%2F1/engagements", Reply::json(200, Json{{"engagements", {engagement}}}.dump()));
  EXPECT_EQ(answer("list_engagements", {{"activityId", "a/1"}}), (Json{{"engagements", {engagement}}}));

  // The first delete succeeds with no body and the second finds nothing; the server's "gone" is
  // replaced by the tool's own sentence.
  fake().route("DELETE", "/v1/orgs/o1/engagements/e%201", std::vector<Reply>{Reply::no_content(), Reply::refusal(404, "gone")});
  EXPECT_EQ(answer("delete_engagement", {{"engagementId", "e 1"}}), Json::parse(R"({"message":"Deleted."})"));
  EXPECT_EQ(failure("delete_engagement", {{"engagementId", "e 1"}}), "no such engagement");
  // Just the delete that succeeded is announced; the list and the refused delete add nothing.
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["engagements","activities"])"});

  fake().route("POST", "/v1/orgs/o1/engaged/comments",
               std::vector<Reply>{Reply::json(200, R"({"activities":[]})"),
                                  Reply::json(200, Json{{"activities", {activity("a2")}}}.dump())});
  fake().route("POST", "/v1/orgs/o1/activities/cards", Reply::json(200, cards_answer({card("a2")})));
  // An empty list of urns is still sent to the server rather than answered on the spot, which is
  // why two bodies are expected below.
  EXPECT_EQ(answer("activities_for_comments", {{"commentUrns", Json::array()}}), Json::parse(R"({"activities":[]})"));
  // The text that is not a urn is passed on untouched: it is left to the server to match it or
  // not.
  EXPECT_EQ(card_ids(answer("activities_for_comments", {{"commentUrns", {"not a urn", "urn:li:comment:(ugcPost:1,2)"}}})
                         ["activities"]),
            std::vector<std::string>{"a2"});
  std::vector<std::string> bodies;
  for (const auto& r : fake().requests())
    if (r.target == "/v1/orgs/o1/engaged/comments") bodies.push_back(r.body);
  EXPECT_EQ(bodies, (std::vector<std::string>{R"({"commentUrns":[]})",
                                              R"j({"commentUrns":["not a urn","urn:li:comment:(ugcPost:1,2)"]})j"}));
  // Still the delete's announcement alone: finding activities by their comments is a read.
  EXPECT_EQ(announced().size(), 1u);
}

}  // namespace
}  // namespace quorvel::mcp
