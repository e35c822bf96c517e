/*
 * Calls the proposal commands against a fake API and checks the requests, the answers, the topics
 * announced and two effects on the writer: which ids it is told to stop and how often it is woken.
 * Small builders make the records the server sends, and `written` turns one into the form a
 * command gives back. The fixture's `start` puts a recording hook in place of the real stop, so
 * each test calls it before routing or calling anything. Requests, stops and announcements add up
 * over a test, so later counts include earlier calls.
 */
#include "commands/all.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "core/activities.hpp"
#include "core/json/codec.hpp"
#include "transport/cloud.hpp"
#include "state/proposals.hpp"
#include "state/shared.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace quorvel::commands {
namespace {

using json = nlohmann::ordered_json;
using testing::Reply;

// The reason given for each id a cancel skips. The server's answer lists only what it cancelled
// and not why another was left, so one sentence has to cover the possible causes.
constexpr const char* not_waiting =
    "It is not one of your proposals waiting to be written: unknown, written, failed, or cancelled already.";
constexpr const char* signed_out = "You're signed out. Sign in again.";

// An activity as the server sends it, without some optional members. The second argument links a
// proposal, and also tells apart two activities that share an id.
json activity(const std::string& id, json proposal_id = nullptr) {
  return {{"id", id},          {"leadId", "l1"},
          {"leadUrl", "https://www.linkedin.com/in/ada"},
          {"kind", "post"},    {"url", "https://www.linkedin.com/feed/update/urn:li:activity:" + id},
          {"media", {{"images", json::array()}}},
          {"tags", json::array()},
          {"proposalId", std::move(proposal_id)},
          {"createdAt", 1}};
}

// Tests compare answers with this record directly, without passing it through `written`, so it has
// to hold each member a command writes, the nulls included.
json proposal(const std::string& id, const std::string& activity_id, const char* status = "written") {
  return {{"id", id},         {"activityId", activity_id}, {"kind", "comment"}, {"status", status},
          {"choices", json::array()}, {"suggestion", nullptr},       {"error", nullptr},   {"createdAt", 1},
          {"updatedAt", 2}};
}

// A record as the commands write it back: every member, in declaration order.
template <class T>
json written(const json& record) {
  // Reading into the type and writing it out again fills in the members the server left out, so a
  // test need not spell them.
  auto read = core::json::read<T>(record.dump());
  EXPECT_TRUE(read) << read.error().message;
  return json::parse(core::json::write_text(read.value()));
}
json shown(const json& record) { return written<core::activities::Activity>(record); }

// The second argument is a count, not an end: `ids_from(2000, 499)` gives p2000 to p2498.
std::vector<std::string> ids_from(int first, int count) {
  std::vector<std::string> ids;
  for (int i = first; i < first + count; ++i) ids.push_back("p" + std::to_string(i));
  return ids;
}

class ProposalsTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  // Hides the harness's own `start`, so a test cannot start the app without the recording hook by
  // accident. The default session is signed in to org o1, the org in the routes below.
  void start(std::optional<std::string> session = R"({"token":"t","org":"o1"})") {
    AppHarness::start(std::move(session), [this](state::Parts& parts) {
      parts.stop_writing = [this](std::span<const std::string> ids) {
        // The hook may run on another thread than the test, hence the lock. The span only views
        // ids that belong to the caller, so they are copied before the call returns.
        std::lock_guard guard(lock_);
        stopped_.emplace_back(ids.begin(), ids.end());
      };
    });
  }
  // What the writer was told to stop, one list for each call.
  std::vector<std::vector<std::string>> stopped() {
    // Returns a copy made under the lock, so a test can compare it without holding anything.
    std::lock_guard guard(lock_);
    return stopped_;
  }
  // Requests in the order sent, each as method and target, so one comparison checks their number,
  // order and query together.
  std::vector<std::string> targets() {
    std::vector<std::string> out;
    for (const auto& r : fake().requests()) out.push_back(r.method + " " + r.target);
    return out;
  }

 private:
  std::mutex lock_;
  // An empty stop is kept as an entry too, which lets a test tell a stop of no ids from no stop at
  // all.
  std::vector<std::vector<std::string>> stopped_;
};

TEST_F(ProposalsTest, lists_a_page_with_each_proposal_beside_its_activity) {
  start();
  // The activities come in another order than the proposals. a2 belongs to no proposal here,
  // `gone` has no activity, and the second a1 differs in its `proposalId`, so choosing the wrong
  // one would show. `total` does not reach the answer.
  json page{{"proposals", {proposal("p1", "a1"), proposal("p2", "gone"), proposal("p3", "a1")}},
            {"activities", {activity("a2"), activity("a1"), activity("a1", "other")}},
            {"total", 3}};
  fake().route("GET", "/v1/orgs/o1/proposals", Reply::json(200, page.dump()));
  auto first = call("proposals", {{"status", "written"}});
  ASSERT_TRUE(first.ok) << first.sentence();
  // The first activity of the id serves every proposal on it; one not found is null; no next is the last page.
  EXPECT_EQ(first.value, json({{"proposals",
                                {{{"proposal", proposal("p1", "a1")}, {"activity", shown(activity("a1"))}},
                                 {{"proposal", proposal("p2", "gone")}, {"activity", nullptr}},
                                 {{"proposal", proposal("p3", "a1")}, {"activity", shown(activity("a1"))}}}},
                               {"next", nullptr}}));

  fake().route("GET", "/v1/orgs/o1/proposals",
               Reply::json(200, R"({"next":"p 9","activities":[],"proposals":[]})"));
  auto later = call("proposals", {{"status", "failed"}, {"from", "p 4"}});
  ASSERT_TRUE(later.ok) << later.sentence();
  EXPECT_EQ(later.value, json::parse(R"({"proposals":[],"next":"p 9"})"));
  // A null start counts as none: the request below has no `from`. The reply is the one routed for
  // the call before, which the fake gives again.
  auto null_from = call("proposals", {{"status", "cancelled"}, {"from", nullptr}});
  ASSERT_TRUE(null_from.ok) << null_from.sentence();

  EXPECT_EQ(targets(), (std::vector<std::string>{"GET /v1/orgs/o1/proposals?status=written&limit=20",
                                                 "GET /v1/orgs/o1/proposals?status=failed&from=p%204&limit=20",
                                                 "GET /v1/orgs/o1/proposals?status=cancelled&limit=20"}));
  EXPECT_TRUE(announced().empty());
}

TEST_F(ProposalsTest, keeps_the_page_size_within_one_to_a_hundred) {
  start();
  fake().route("GET", "/v1/orgs/o1/proposals", Reply::json(200, R"({"proposals":[],"activities":[]})"));
  // The service is called directly because the command always asks for 20, as the targets of the
  // test above show.
  auto& proposals = state()->service<state::Proposals>();
  // Zero is raised to 1, and 101 is cut to 100. Four thousand million does not fit a signed 32-bit
  // number, so a bound that went through one would fail here.
  for (std::uint32_t limit : {0u, 1u, 100u, 101u, 4000000000u})
    ASSERT_TRUE(testing::run_task(state()->executor, proposals.list(core::proposals::Status::writing, {}, limit)));
  std::vector<std::string> limits;
  // The limit is the last parameter, so what follows the last equals sign is its value:
  // `?status=writing&limit=1` gives 1.
  for (const auto& target : targets()) limits.push_back(target.substr(target.rfind('=') + 1));
  EXPECT_EQ(limits, (std::vector<std::string>{"1", "1", "100", "100", "100"}));
}

TEST_F(ProposalsTest, refuses_a_status_outside_the_four_and_a_page_of_another_shape) {
  start();
  // An unknown status, none at all, and a known one in another case: the names match only as they
  // are spelled.
  for (const json& args : {json{{"status", "pending"}}, json::object(), json{{"status", "Written"}}}) {
    auto refused = call("proposals", args);
    EXPECT_FALSE(refused.ok) << args.dump();
    EXPECT_TRUE(refused.sentence().starts_with("invalid args `status` for command `proposals`")) << refused.sentence();
  }
  EXPECT_TRUE(fake().requests().empty());

  // In turn, a page without its activities, one with a key given twice, and one whose proposal
  // lacks most of its members. A repeated key is refused rather than letting one of the two values
  // win.
  for (const char* body : {R"({"proposals":[]})", R"({"proposals":[],"activities":[],"activities":[]})",
                           R"({"proposals":[{"id":"p1"}],"activities":[]})"}) {
    fake().route("GET", "/v1/orgs/o1/proposals", Reply::json(200, body));
    auto odd = call("proposals", {{"status", "writing"}});
    ASSERT_FALSE(odd.ok) << body;
    EXPECT_EQ(odd.sentence(), "the server answered 200 OK in an unexpected shape") << body;
  }
}

TEST_F(ProposalsTest, answers_one_proposal_as_a_card_and_null_for_one_the_server_does_not_know) {
  start();
  // Ids are escaped as one path segment, so the slash in `p/1` becomes %2F and does not open
  // another segment. The card takes two requests: the proposal first, then the activity it names.
  fake().route("GET", "/v1/orgs/o1/proposals/p%2F1", Reply::json(200, proposal("p/1", "a 1").dump()));
  fake().route("GET", "/v1/orgs/o1/activities/a%201", Reply::json(200, activity("a 1").dump()));
  fake().route("GET", "/v1/orgs/o1/proposals/p2", Reply::json(200, proposal("p2", "gone").dump()));
  fake().route("GET", "/v1/orgs/o1/activities/gone", Reply::refusal(404, "No such activity."));
  fake().route("GET", "/v1/orgs/o1/proposals/p3", Reply::refusal(404, "No such proposal."));
  fake().route("GET", "/v1/orgs/o1/proposals/p4", Reply::json(200, proposal("p4", "down").dump()));
  // An activity that is missing leaves a card without one, but an activity that could not be
  // fetched fails the whole command, so a passing fault is not shown as a deleted activity.
  fake().route("GET", "/v1/orgs/o1/activities/down", Reply::refusal(503, "Try later."));

  struct Case {
    const char* id;
    json answer;  // null for none
    // Chooses what is checked: with a sentence the call must fail with it and `answer` is ignored;
    // without one the call must succeed, even when the answer is null as for p3.
    const char* sentence = nullptr;
  };
  const Case cases[] = {
      {"p/1", {{"proposal", proposal("p/1", "a 1")}, {"activity", shown(activity("a 1"))}}},
      {"p2", {{"proposal", proposal("p2", "gone")}, {"activity", nullptr}}},
      {"p3", nullptr},
      {"p4", nullptr, "Try later."},
  };
  for (const auto& c : cases) {
    auto answer = call("proposal", {{"id", c.id}});
    if (c.sentence) {
      ASSERT_FALSE(answer.ok) << c.id;
      EXPECT_EQ(answer.sentence(), c.sentence);
    } else {
      ASSERT_TRUE(answer.ok) << c.id << " " << answer.sentence();
      EXPECT_EQ(answer.value, c.answer) << c.id;
    }
  }
  // A 404 is a final answer, so it is asked for once, unlike the 503 below.
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o1/activities/gone"), 1u);
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o1/activities/down"), 2u) << "a failing GET is tried once more";
}

TEST_F(ProposalsTest, answers_an_activitys_proposal_or_null) {
  start();
  // The proposal is found through the activity: a1 is read first, then the p1 it names. Null is
  // the answer when the activity has no proposal, when the activity is unknown and when the
  // proposal it names is unknown.
  fake().route("GET", "/v1/orgs/o1/activities/a1", Reply::json(200, activity("a1", "p1").dump()));
  fake().route("GET", "/v1/orgs/o1/proposals/p1", Reply::json(200, proposal("p1", "a1").dump()));
  fake().route("GET", "/v1/orgs/o1/activities/a2", Reply::json(200, activity("a2").dump()));
  fake().route("GET", "/v1/orgs/o1/activities/a3", Reply::refusal(404, "No such activity."));
  fake().route("GET", "/v1/orgs/o1/activities/a4", Reply::json(200, activity("a4", "p4").dump()));
  fake().route("GET", "/v1/orgs/o1/proposals/p4", Reply::refusal(404, "No such proposal."));

  const std::pair<const char*, json> cases[] = {
      {"a1", proposal("p1", "a1")}, {"a2", nullptr}, {"a3", nullptr}, {"a4", nullptr}};
  for (const auto& [id, expected] : cases) {
    auto answer = call("activity_proposal", {{"activityId", id}});
    ASSERT_TRUE(answer.ok) << id << " " << answer.sentence();
    EXPECT_EQ(answer.value, expected) << id;
  }
  // Six requests serve the four cases: two each for a1 and a4, which name a proposal, and one each
  // for a2 and a3.
  EXPECT_EQ(targets(), (std::vector<std::string>{"GET /v1/orgs/o1/activities/a1", "GET /v1/orgs/o1/proposals/p1",
                                                 "GET /v1/orgs/o1/activities/a2", "GET /v1/orgs/o1/activities/a3",
                                                 "GET /v1/orgs/o1/activities/a4", "GET /v1/orgs/o1/proposals/p4"}))
      << "an activity without a proposal asks for none";
}

TEST_F(ProposalsTest, cancels_a_thousand_ids_a_request_and_stops_the_writer_on_those_cancelled) {
  start();
  // p0 to p2498 are 2499 ids, and the repeated p7 makes 2500, which go out as chunks of 1000, 1000
  // and 500.
  auto asked = ids_from(0, 2499);
  asked.push_back("p7");  // a repeat is sent as asked and counts once
  // The replies answer the chunks in turn. The last leaves out p2498, and the second has a member
  // the reader does not know, which must not fail it.
  fake().route("POST", "/v1/orgs/o1/proposals/cancel",
               {Reply::json(200, json{{"ids", ids_from(0, 1000)}}.dump()),
                Reply::json(200, json{{"ids", ids_from(1000, 1000)}, {"more", 1}}.dump()),
                Reply::json(200, json{{"ids", ids_from(2000, 498)}}.dump())});
  auto cancelled = call("cancel_proposals", {{"proposals", {{"from", "ids"}, {"proposalIds", asked}}}});
  ASSERT_TRUE(cancelled.ok) << cancelled.sentence();
  // The replies hold 1000 + 1000 + 498 = 2498 ids. Of the 2499 different ids asked for, that
  // leaves p2498 skipped; p7 adds to neither count a second time.
  EXPECT_EQ(cancelled.value, json({{"done", 2498}, {"skipped", {{{"id", "p2498"}, {"reason", not_waiting}}}}}));

  auto sent = fake().requests();
  ASSERT_EQ(sent.size(), 3u);
  // The last chunk is p2000 to p2498, 499 ids, with the repeated p7 behind them.
  auto last = ids_from(2000, 499);
  last.push_back("p7");
  const std::vector<std::vector<std::string>> chunks{ids_from(0, 1000), ids_from(1000, 1000), last};
  for (std::size_t i = 0; i < sent.size(); ++i) {
    auto body = json::parse(sent[i].body);
    // The parsed body keeps its order, so this checks that `from` is written ahead of the ids.
    EXPECT_EQ(body.begin().key(), "from");
    EXPECT_EQ(body["from"], "ids");
    EXPECT_EQ(body["ids"], chunks[i]) << "chunk " << i;
  }
  EXPECT_EQ(json::parse(sent[2].body)["ids"].size(), 500u);
  // The cancelled ids are gathered over the chunks and handed to the writer in one call, and
  // likewise announced once, not three times. p2498 is not among them, since the server did not
  // cancel it.
  ASSERT_EQ(stopped().size(), 1u);
  EXPECT_EQ(stopped()[0], ids_from(0, 2498));
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["proposals"])"});
}

TEST_F(ProposalsTest, cancels_all_or_none_and_counts_what_the_server_reports) {
  start();
  // This one reply answers each cancel in the test, whatever was asked, so the last call gets back
  // ids it did not ask for.
  fake().route("POST", "/v1/orgs/o1/proposals/cancel", Reply::json(200, R"({"ids":["p1","p2","p3"]})"));
  auto all = call("cancel_proposals", {{"proposals", {{"from", "all"}}}});
  ASSERT_TRUE(all.ok) << all.sentence();
  EXPECT_EQ(all.value, json::parse(R"({"done":3,"skipped":[]})"));
  auto none = call("cancel_proposals", {{"proposals", {{"from", "ids"}, {"proposalIds", json::array()}}}});
  ASSERT_TRUE(none.ok) << none.sentence();
  EXPECT_EQ(none.value, json::parse(R"({"done":0,"skipped":[]})"));
  // Only the asked ids count; one the server did not cancel is skipped.
  auto some = call("cancel_proposals", {{"proposals", {{"from", "ids"}, {"proposalIds", {"p3", "p9"}}}}});
  ASSERT_TRUE(some.ok) << some.sentence();
  EXPECT_EQ(some.value, json({{"done", 1}, {"skipped", {{{"id", "p9"}, {"reason", not_waiting}}}}}));

  auto sent = fake().requests();
  ASSERT_EQ(sent.size(), 2u) << "an empty list sends nothing";
  EXPECT_EQ(sent[0].body, R"({"from":"all"})");
  EXPECT_EQ(sent[1].body, R"({"from":"ids","ids":["p3","p9"]})");
  // The writer is told what the server reported, not what was asked: the third call counts one
  // done, yet stops p1, p2 and p3. The empty list sends no request but still makes a stop of no
  // ids and an announcement, hence three of each.
  EXPECT_EQ(stopped(), (std::vector<std::vector<std::string>>{{"p1", "p2", "p3"}, {}, {"p1", "p2", "p3"}}));
  EXPECT_EQ(announced(), std::vector<std::string>(3, R"(["proposals"])"));

  // No choice at all, an unknown one, and `ids` without its list. A missing list is refused and
  // not taken for an empty one, which would count as a success.
  for (const json& args : {json::object(), json{{"proposals", {{"from", "some"}}}},
                           json{{"proposals", {{"from", "ids"}}}}}) {
    auto refused = call("cancel_proposals", args);
    EXPECT_FALSE(refused.ok) << args.dump();
    EXPECT_TRUE(refused.sentence().starts_with("invalid args `proposals` for command `cancel_proposals`"))
        << refused.sentence();
  }
  // Still the two requests from before, so none of the refused calls was sent.
  EXPECT_EQ(fake().requests().size(), 2u);
}

TEST_F(ProposalsTest, a_later_chunk_failing_still_stops_and_announces_what_was_cancelled_before_it) {
  start();
  // The second chunk fails after the first has cancelled p0 to p999 on the server. That part
  // cannot be taken back by failing the command.
  fake().route("POST", "/v1/orgs/o1/proposals/cancel",
               {Reply::json(200, json{{"ids", ids_from(0, 1000)}}.dump()), Reply::refusal(500, "The server failed.")});
  auto failed = call("cancel_proposals", {{"proposals", {{"from", "ids"}, {"proposalIds", ids_from(0, 2500)}}}});
  ASSERT_FALSE(failed.ok);
  EXPECT_EQ(failed.sentence(), "The server failed.");
  // Two requests also show that the failed POST is not repeated, unlike a failing GET.
  EXPECT_EQ(fake().requests().size(), 2u) << "the third chunk is not sent";
  // Without this stop the writer could go on with proposals the server already holds as cancelled.
  // The ids of the failed chunk are left out, since nothing confirmed them.
  EXPECT_EQ(stopped(), (std::vector<std::vector<std::string>>{ids_from(0, 1000)}));
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["proposals"])"});

  // Nothing cancelled before the failure: the writer is not told and nothing is announced.
  fake().route("POST", "/v1/orgs/o1/proposals/cancel", Reply::json(200, R"({"cancelled":[]})"));
  auto odd = call("cancel_proposals", {{"proposals", {{"from", "all"}}}});
  ASSERT_FALSE(odd.ok);
  EXPECT_EQ(odd.sentence(), "the server answered 200 OK in an unexpected shape");
  // The one stop and the one announcement are those of the first cancel; the unreadable answer
  // added neither.
  EXPECT_EQ(stopped().size(), 1u);
  EXPECT_EQ(announced().size(), 1u);
}

TEST_F(ProposalsTest, retries_a_proposal_and_wakes_the_writer_even_on_a_conflict) {
  start();
  fake().route("POST", "/v1/orgs/o1/proposals/p%201/retry", Reply::json(200, proposal("p 1", "a1", "writing").dump()));
  // A 409 is not treated as a failure: the command answers false where a retry that was accepted
  // answers true, and both wake the writer and announce.
  fake().route("POST", "/v1/orgs/o1/proposals/p2/retry", Reply::refusal(409, "It is being written."));
  fake().route("POST", "/v1/orgs/o1/proposals/p3/retry", Reply::refusal(400, "Not yours."));
  fake().route("POST", "/v1/orgs/o1/proposals/p4/retry", Reply::json(200, R"({"id":"p4"})"));

  auto again = call("retry_proposal", {{"id", "p 1"}});
  ASSERT_TRUE(again.ok) << again.sentence();
  EXPECT_EQ(again.value, true);
  auto conflict = call("retry_proposal", {{"id", "p2"}});
  ASSERT_TRUE(conflict.ok) << conflict.sentence();
  EXPECT_EQ(conflict.value, false);
  // One wake for the accepted retry and one for the conflict.
  EXPECT_EQ(writer_wakes(), 2);
  EXPECT_EQ(announced(), std::vector<std::string>(2, R"(["proposals"])"));

  // A refusal or an answer of another shape is the sentence, with no wake and nothing announced.
  EXPECT_EQ(call("retry_proposal", {{"id", "p3"}}).sentence(), "Not yours.");
  // An accepted retry whose answer does not read counts as a failure here, so the writer is not
  // woken for p4 although the server answered 200.
  EXPECT_EQ(call("retry_proposal", {{"id", "p4"}}).sentence(), "the server answered 200 OK in an unexpected shape");
  EXPECT_EQ(writer_wakes(), 2);
  EXPECT_EQ(announced().size(), 2u);
  // A retry has nothing to say beyond its path, yet it sends an empty object and not an empty
  // body.
  for (const auto& r : fake().requests()) EXPECT_EQ(r.body, "{}");
  EXPECT_TRUE(cloud().signed_in()) << "a conflict leaves the session as it was";
}

TEST_F(ProposalsTest, reads_a_proposals_stored_transcript_or_answers_null) {
  start();
  // The smallest run with something to derive: an init message that names the model and a result
  // message that carries the answer. Its `duration_ms` is deliberately not a whole number.
  const json stored{{"system", "s"},
                    {"prompt", "p"},
                    {"images", json::array()},
                    {"schema", {{"type", "object"}}},
                    {"tools", json::array()},
                    {"folders", json::array()},
                    {"attempts",
                     {{{"outcome", "accepted"},
                       {"messages",
                        {{{"type", "system"}, {"subtype", "init"}, {"model", "claude-x"}},
                         {{"type", "result"}, {"structured_output", {{"summary", "x"}}}, {"duration_ms", 1.5}}}}}}}};
  fake().route("GET", "/v1/orgs/o1/proposals/p%2F1/transcript", Reply::json(200, stored.dump()));
  fake().route("GET", "/v1/orgs/o1/proposals/p2/transcript", Reply::refusal(404, "No transcript."));
  // The same transcript with one member too many. The stored form is read strictly, so an unknown
  // key is refused here, where a page of proposals or a cancel's answer lets one pass.
  json extra = stored;
  extra["cost"] = 1;
  fake().route("GET", "/v1/orgs/o1/proposals/p3/transcript", Reply::json(200, extra.dump()));
  fake().route("GET", "/v1/orgs/o1/proposals/p4/transcript", Reply::json(200, "null"));
  fake().route("GET", "/v1/orgs/o1/proposals/p5/transcript", Reply::json(200, "{\"system\":\"s\",\"system\":\"t\"}"));

  auto shown = call("proposal_transcript", {{"id", "p/1"}});
  ASSERT_TRUE(shown.ok) << shown.sentence();
  // `model` comes from the init message and `end` from the result message, while the messages
  // themselves are handed on unchanged. The duration of 1.5 becomes null instead of failing the
  // whole transcript, and so do the cost and turns that were not given.
  EXPECT_EQ(shown.value["attempts"][0],
            json::parse(R"({"outcome":"accepted","reason":null,"model":"claude-x","steps":[],
              "end":{"answer":{"summary":"x"},"error":null,"costUsd":null,"durationMs":null,"turns":null},
              "messages":)" + stored["attempts"][0]["messages"].dump() + "}"));
  EXPECT_EQ(shown.value["schema"], stored["schema"]);
  auto none = call("proposal_transcript", {{"id", "p2"}});
  ASSERT_TRUE(none.ok) << none.sentence();
  EXPECT_TRUE(none.value.is_null());
  EXPECT_EQ(call("proposal_transcript", {{"id", "p3"}}).sentence(), "the stored transcript is not in its expected shape");
  // A body of null is a broken transcript, not a missing one; only the 404 above gives null as the
  // answer.
  EXPECT_EQ(call("proposal_transcript", {{"id", "p4"}}).sentence(), "the stored transcript is not in its expected shape");
  // The repeated key already fails the reading of the server's answer, before its shape as a
  // transcript is looked at, so the sentence is the general one.
  EXPECT_EQ(call("proposal_transcript", {{"id", "p5"}}).sentence(), "the server answered 200 OK in an unexpected shape");
  EXPECT_TRUE(announced().empty());
}

TEST_F(ProposalsTest, a_signed_out_answer_forgets_the_session_for_every_command) {
  // One call with valid arguments for each command that is registered for proposals; a new command
  // belongs here too.
  const std::pair<const char*, json> calls[] = {
      {"proposals", {{"status", "written"}}},
      {"proposal", {{"id", "p1"}}},
      {"activity_proposal", {{"activityId", "a1"}}},
      {"cancel_proposals", {{"proposals", {{"from", "all"}}}}},
      {"retry_proposal", {{"id", "p1"}}},
      {"proposal_transcript", {{"id", "p1"}}},
  };
  start();
  // Each path refuses both methods, so whichever request a command sends first meets the 401.
  for (const char* method : {"GET", "POST"})
    for (const char* path : {"/v1/orgs/o1/proposals", "/v1/orgs/o1/proposals/p1", "/v1/orgs/o1/activities/a1",
                             "/v1/orgs/o1/proposals/cancel", "/v1/orgs/o1/proposals/p1/retry",
                             "/v1/orgs/o1/proposals/p1/transcript"})
      fake().route(method, path, Reply::refusal(401, "The session has ended."));
  for (const auto& [name, args] : calls) {
    ASSERT_TRUE(cloud().signed_in()) << name;
    auto ended = call(name, args);
    ASSERT_FALSE(ended.ok) << name;
    EXPECT_EQ(ended.sentence(), "The session has ended.") << name;
    EXPECT_FALSE(cloud().signed_in()) << name << " forgets the session";
    // The same call again now fails before sending, with the app's own sentence in place of the
    // server's.
    auto after = call(name, args);
    EXPECT_EQ(after.sentence(), signed_out) << name;
    // The 401 emptied the session, so it is put back for the next command, which the check at the
    // top of the loop relies on.
    cloud().hold({"t", "o1"});
  }
  // One request for each command, from its first call. This also shows that a 401 is not tried
  // again, even for the commands that read.
  EXPECT_EQ(fake().requests().size(), std::size(calls)) << "nothing is sent once signed out";
  EXPECT_TRUE(stopped().empty());
  EXPECT_EQ(writer_wakes(), 0);
  EXPECT_TRUE(announced().empty());
}

}  // namespace
}  // namespace quorvel::commands
