/*
 * Drives the stage commands by name through the app harness against a fake server. Each test first
 * routes canned replies, then calls a command with JSON arguments and checks the answer or its
 * sentence, the requests the fake received and the topics announced. A path given a list of
 * replies hands them out in order, while a single reply serves repeated calls. Requests and
 * announcements pile up within a test, and forget_requests clears the requests alone, so later
 * checks of announced() still count the earlier ones.
 */
#include "commands/all.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

#include <nlohmann/json.hpp>

#include "state/run_order.hpp"
#include "support/app_harness.hpp"
#include "support/fake_api.hpp"

namespace quorvel::commands {
namespace {

using json = nlohmann::ordered_json;
using testing::Reply;

constexpr auto org = "/v1/orgs/o1";
constexpr auto signed_out = "You're signed out. Sign in again.";
constexpr auto unexpected = "the server answered 200 OK in an unexpected shape";
constexpr auto leads_topic = R"(["leads"])";

// A stage as the server explains it, with every list filled and members the record does not know.
constexpr auto full_stage =
    R"({"stage":"warm","reason":{"rule":"replied-and-returned","lead":{"replies":1,"reactions":1,"views":0},)"
    R"("owner":{"comments":2,"reactions":3},"since":1792540800000},"line":"Replied once","since":10,"computedAt":20,)"
    R"("connections":[{"memberId":"u1","state":"not-connected","source":"page","since":5,"seenAt":6,"note":"x"}],)"
    R"("marks":[{"mark":"messaged","memberId":"u2","createdAt":7}],)"
    R"("history":[{"toStage":"new","changedAt":1},{"fromStage":"new","toStage":"warm","changedAt":2}],"score":9})";

// An answer of the stage's, with its reason and lists replaced.
std::string stage_with(const std::string& reason, const std::string& rest = R"("connections":[],"marks":[],"history":[])") {
  // Both arguments are pasted in as raw text, so a caller can pass a malformed reason or list. A
  // caller that gives its own rest has to supply all three lists, because nothing else in the body
  // does.
  return R"({"stage":"cold","reason":)" + reason + R"(,"line":"l","since":1,"computedAt":2,)" + rest + "}";
}

// The order of the keys matters: the batch test compares a sent reading with this text character
// for character. The index shows up in both the address and seenAt, so reading(100) ends in p100
// with seenAt 1100 and cannot be mistaken for a neighbour.
std::string reading(int i) {
  return R"({"leadUrl":"https://www.linkedin.com/in/p)" + std::to_string(i) +
         R"(","state":"connected","source":"claude","seenAt":)" + std::to_string(1000 + i) + "}";
}

// Parsing into ordered_json keeps the keys as reading() wrote them, which the later text
// comparison relies on.
json readings(int n) {
  json out = json::array();
  for (int i = 0; i < n; ++i) out.push_back(json::parse(reading(i)));
  return out;
}

// Gives l0 up to l(n-1), all different. ids(100) is the largest list the mark commands take and
// ids(101) the smallest that is too long.
json ids(int n) {
  json out = json::array();
  for (int i = 0; i < n; ++i) out.push_back("l" + std::to_string(i));
  return out;
}

// A null stage pointer writes the JSON value null without quotes, standing for a lead that has no
// stage. The string is built only in the other branch, since a std::string must not be made from a
// null pointer.
std::string lead(const std::string& id, const std::string& owner, const char* stage) {
  return R"({"id":")" + id + R"(","ownerId":")" + owner + R"(","linkedinUrl":"https://www.linkedin.com/in/)" + id +
         R"(","createdAt":1,"stage":)" + (stage ? "\"" + std::string(stage) + "\"" : "null") + "}";
}

// The organisation's settings as the server answers them, with the rule's member when one is given.
std::string org_settings(const std::string& rule = "") {
  // With an empty rule the stageRule key is left out altogether instead of being written as null.
  // The rule brings its own comma, so the text stays valid JSON either way.
  return R"({"runBudgetCents":250,"postsPerLead":2,"collectComments":false,"autoRunSince":null,)"
         R"("importance":{"high":null,"medium":null,"low":null},"defaultOwnerId":null,"mockZezarir":false,)" +
         (rule.empty() ? std::string() : R"("stageRule":)" + rule + ",") + R"("secrets":{}})";
}

// There is no SetUp here: each test calls start itself, because one of them has to begin without a
// session.
class StagesTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  // Signs in to org o1 unless told otherwise, which is why the paths in this suite begin with
  // /v1/orgs/o1. Passing nullopt starts the app signed out.
  void start(std::optional<std::string> session = R"({"token":"t","org":"o1"})") {
    AppHarness::start(std::move(session));
  }
  // Returns the recorded requests by value, so a result kept in a variable does not change when
  // later calls send more.
  std::vector<testing::Recorded> sent() { return fake().requests(); }
};

// The id holds a slash and a blank, and the route matches only if they travel as %2F and %20
// inside one path segment. The answer is compared as text, which pins the order of the keys too:
// note and score are dropped, and the first history entry gains a fromStage of null.
TEST_F(StagesTest, reads_a_lead_stage_and_passes_on_only_what_the_record_knows) {
  start();
  fake().route("GET", "/v1/orgs/o1/leads/a%2Fb%20c/stage", Reply::json(200, full_stage));
  auto answer = call("read_lead_stage", {{"leadId", "a/b c"}});
  ASSERT_TRUE(answer.ok) << answer.sentence();
  EXPECT_EQ(answer.value.dump(),
            R"({"stage":"warm","reason":{"rule":"replied-and-returned","lead":{"replies":1,"reactions":1,"views":0},)"
            R"("owner":{"comments":2,"reactions":3},"since":1792540800000},"line":"Replied once","since":10,"computedAt":20,)"
            R"("connections":[{"memberId":"u1","state":"not-connected","source":"page","since":5,"seenAt":6}],)"
            R"("marks":[{"mark":"messaged","memberId":"u2","createdAt":7}],)"
            R"("history":[{"fromStage":null,"toStage":"new","changedAt":1},{"fromStage":"new","toStage":"warm","changedAt":2}]})");

  // The archived rule carries no details, so since and extra are dropped and the answer still
  // reads. The rules that do have fields refuse an extra member, as the next test shows.
  fake().route("GET", "/v1/orgs/o1/leads/z/stage",
               Reply::json(200, stage_with(R"({"rule":"archived","since":4,"extra":true})")));
  auto archived = call("read_lead_stage", {{"leadId", "z"}});
  ASSERT_TRUE(archived.ok) << archived.sentence();
  EXPECT_EQ(archived.value["reason"].dump(), R"({"rule":"archived"})");
  EXPECT_EQ(archived.value["history"], json::array());
  ASSERT_EQ(sent().size(), 2u);
  EXPECT_EQ(sent()[0].header("authorization"), "Bearer t");
  // Reading a stage changes nothing, so no topic may be announced.
  EXPECT_TRUE(announced().empty());
}

// A bad part is never skipped or defaulted: the whole answer is refused with one sentence that
// gives the HTTP status, even though that status was 200.
TEST_F(StagesTest, an_answer_that_breaks_the_stage_records_is_unreadable_whole) {
  start();
  // In order: an unknown rule, four reasons with one member too many (days, by, shares, likes), a
  // negative count, a count of 4294967296, which is one more than 32 unsigned bits can hold, and a
  // reason that names no rule.
  const char* reasons[] = {
      R"({"rule":"liked"})",
      R"({"rule":"unanswered","comments":3,"since":1,"days":2})",
      R"({"rule":"invitation-pending","since":1,"by":"u1"})",
      R"({"rule":"engaged","lead":{"replies":0,"reactions":0,"views":0,"shares":1},"owner":{"comments":0,"reactions":0},"since":1})",
      R"({"rule":"engaged","lead":{"replies":0,"reactions":0,"views":0},"owner":{"comments":0,"reactions":0,"likes":1},"since":1})",
      R"({"rule":"unanswered","comments":-1,"since":1})",
      R"({"rule":"unanswered","comments":4294967296,"since":1})",
      R"({"since":1})",
  };
  // stage_with supplies the rest of the body in a readable form, so the refusal can only come from
  // the reason.
  for (const char* reason : reasons) {
    fake().route("GET", "/v1/orgs/o1/leads/a/stage", Reply::json(200, stage_with(reason)));
    EXPECT_EQ(call("read_lead_stage", {{"leadId", "a"}}).sentence(), unexpected) << reason;
  }
  // Here the outer record is at fault: line missing, since missing, a stage with a capital letter,
  // and stage given twice. The bodies stay raw text because a parsed JSON object would not keep
  // the repeated key.
  const char* broken[] = {
      R"({"stage":"cold","reason":{"rule":"untouched"},"since":1,"computedAt":2,"connections":[],"marks":[],"history":[]})",
      R"({"stage":"cold","reason":{"rule":"untouched"},"line":"l","computedAt":2,"connections":[],"marks":[],"history":[]})",
      R"({"stage":"Cold","reason":{"rule":"untouched"},"line":"l","since":1,"computedAt":2,"connections":[],"marks":[],"history":[]})",
      R"({"stage":"cold","stage":"new","reason":{"rule":"untouched"},"line":"l","since":1,"computedAt":2,"connections":[],"marks":[],"history":[]})",
  };
  for (const char* body : broken) {
    fake().route("GET", "/v1/orgs/o1/leads/a/stage", Reply::json(200, body));
    EXPECT_EQ(call("read_lead_stage", {{"leadId", "a"}}).sentence(), unexpected) << body;
  }
  // A fault deep in a list counts as well: one connection with an empty memberId makes the whole
  // stage unreadable.
  fake().route("GET", "/v1/orgs/o1/leads/a/stage",
               Reply::json(200, stage_with(R"({"rule":"untouched"})", R"("connections":[{"memberId":"","state":"invited","source":"page","since":1,"seenAt":1}],"marks":[],"history":[])")));
  EXPECT_EQ(call("read_lead_stage", {{"leadId", "a"}}).sentence(), unexpected);
  // An answer that arrives with 200 but cannot be read is logged as a failure of the API.
  EXPECT_FALSE(log_entries("api-failed").empty());
}

TEST_F(StagesTest, a_lead_the_server_does_not_know_and_other_failures_answer_their_sentences) {
  start();
  struct Row {
    Reply reply;
    const char* sentence;
  };
  // Only a 404 in the server's refusal form means the lead is unknown, and its own message is then
  // replaced by a fixed sentence. A 404 with a bare {} body is treated as a failing server. The
  // messages of the 409 and the 403 are passed on unchanged.
  Row rows[] = {
      {Reply::refusal(404, "Lead l9 is gone"), "no such lead"},
      {Reply::json(404, "{}"), "Quorvel's server failed (404 Not Found). Try again."},
      {Reply::refusal(409, "busy"), "busy"},
      {Reply::refusal(403, "members only"), "members only"},
  };
  for (auto& row : rows) {
    // Routing the same path again replaces the earlier reply, so each row is answered by its own.
    fake().route("GET", "/v1/orgs/o1/leads/l9/stage", row.reply);
    EXPECT_EQ(call("read_lead_stage", {{"leadId", "l9"}}).sentence(), row.sentence);
  }
  // Clears the four requests of the table, so that the empty list below proves the call with the
  // empty id sent nothing.
  fake().forget_requests();
  auto empty = call("read_lead_stage", {{"leadId", ""}});
  EXPECT_EQ(empty.sentence(), "invalid args `leadId` for command `read_lead_stage`: an id is never empty");
  EXPECT_TRUE(sent().empty());

  // A signed-out answer forgets the session, and the next call sends nothing.
  fake().route("GET", "/v1/orgs/o1/leads/l9/stage", Reply::refusal(401, "expired"));
  // The 401 is answered with the server's own sentence, and the session file is gone by then. The
  // next call therefore stops at the missing session with the app's sentence.
  EXPECT_EQ(call("read_lead_stage", {{"leadId", "l9"}}).sentence(), "expired");
  EXPECT_FALSE(std::filesystem::exists(session_path()));
  EXPECT_EQ(call("read_lead_stage", {{"leadId", "l9"}}).sentence(), signed_out);
  // Since the requests were forgotten, only the call answered with 401 got through: the empty id
  // and the signed-out call were both stopped before sending.
  EXPECT_EQ(sent().size(), 1u);
}

// Three calls take three replies in turn, which also shows that the settings are read afresh each
// time. The default stands in only for a rule that is absent: the third reply has a windowDays of
// 7.5, and that is an error, not a reason to fall back.
TEST_F(StagesTest, reads_the_default_rule_when_the_org_saved_none) {
  start();
  fake().route("GET", "/v1/orgs/o1/settings",
               {Reply::json(200, org_settings()),
                Reply::json(200, org_settings(R"({"warm":{"windowDays":7,"signals":1,"comments":1},"cold":{"comments":2,"silenceDays":9},"inviteDays":3})")),
                Reply::json(200, org_settings(R"({"warm":{"windowDays":7.5,"signals":1,"comments":1},"cold":{"comments":2,"silenceDays":9},"inviteDays":3})"))});
  auto fallback = call("read_stage_rule");
  ASSERT_TRUE(fallback.ok) << fallback.sentence();
  EXPECT_EQ(fallback.value.dump(),
            R"({"warm":{"windowDays":30,"signals":2,"comments":3},"cold":{"comments":5,"silenceDays":45},"inviteDays":30})");
  EXPECT_EQ(call("read_stage_rule").value.dump(),
            R"({"warm":{"windowDays":7,"signals":1,"comments":1},"cold":{"comments":2,"silenceDays":9},"inviteDays":3})");
  EXPECT_EQ(call("read_stage_rule").sentence(), unexpected);
  EXPECT_TRUE(announced().empty());
}

// Serves as a valid argument. It is spelled with its keys in the order in which they are sent,
// because the preview test compares the request body with this text.
constexpr auto default_rule =
    R"({"warm":{"windowDays":30,"signals":2,"comments":3},"cold":{"comments":5,"silenceDays":45},"inviteDays":30})";

// The topics are checked in order, settings before leads, since a new rule changes the settings
// and can change the stage of leads.
TEST_F(StagesTest, saves_the_rule_whole_then_announces_settings_and_leads) {
  start();
  fake().route("PUT", "/v1/orgs/o1/settings", {Reply::json(200, org_settings()), Reply::refusal(403, "Only admins can.")});
  // Bounds are the server's: 0 and 400 go as given.
  const char* rule =
      R"({"warm":{"windowDays":0,"signals":2,"comments":3},"cold":{"comments":5,"silenceDays":45},"inviteDays":400})";
  auto saved = call("set_stage_rule", {{"stageRule", json::parse(rule)}});
  ASSERT_TRUE(saved.ok) << saved.sentence();
  // The server answers with the full settings, but the command returns null, so the page learns of
  // the change through the announcements.
  EXPECT_EQ(saved.value, nullptr);
  ASSERT_EQ(sent().size(), 1u);
  // The body holds the stageRule member alone, so saving a rule does not send the organisation's
  // other settings along.
  EXPECT_EQ(sent()[0].body, std::string(R"({"stageRule":)") + rule + "}");
  EXPECT_EQ(announced(), (std::vector<std::string>{R"(["settings"])", leads_topic}));
  // The second reply is a refusal. The count stays at the two topics of the first save, so a
  // failed save announces nothing.
  EXPECT_EQ(call("set_stage_rule", {{"stageRule", json::parse(default_rule)}}).sentence(), "Only admins can.");
  EXPECT_EQ(announced().size(), 2u);
}

TEST_F(StagesTest, a_rule_that_does_not_read_is_refused_before_any_request) {
  start();
  // In order: an unknown member inside warm, inviteDays missing, a fraction where a whole number
  // belongs, a negative count, and an unknown member at the top level. None of these is a matter
  // of bounds, which are left to the server.
  const char* rules[] = {
      R"({"warm":{"windowDays":30,"signals":2,"comments":3,"days":1},"cold":{"comments":5,"silenceDays":45},"inviteDays":30})",
      R"({"warm":{"windowDays":30,"signals":2,"comments":3},"cold":{"comments":5,"silenceDays":45}})",
      R"({"warm":{"windowDays":30,"signals":2,"comments":3},"cold":{"comments":5,"silenceDays":45.5},"inviteDays":30})",
      R"({"warm":{"windowDays":30,"signals":-2,"comments":3},"cold":{"comments":5,"silenceDays":45},"inviteDays":30})",
      R"({"warm":{"windowDays":30,"signals":2,"comments":3},"cold":{"comments":5,"silenceDays":45},"inviteDays":30,"extra":0})",
  };
  // Both commands take the same record, so each rule must be refused by both, with the command's
  // own name in the sentence.
  for (const char* command : {"set_stage_rule", "preview_stage_rule"}) {
    for (const char* rule : rules) {
      auto refused = call(command, {{"stageRule", json::parse(rule)}});
      EXPECT_TRUE(refused.sentence().starts_with("invalid args `stageRule` for command `" + std::string(command) + "`: "))
          << refused.sentence();
    }
  }
  EXPECT_TRUE(sent().empty());
  EXPECT_TRUE(announced().empty());
}

TEST_F(StagesTest, previews_a_rule_as_the_server_counts_it_without_announcing) {
  start();
  // The first reply carries note and at, which must not reach the page. The second shows that an
  // empty list of counts is a valid answer. The third names a stage called hot, which is not
  // known, and so the whole preview is refused.
  fake().route("POST", "/v1/orgs/o1/stages/preview",
               {Reply::json(200, R"({"counts":[{"stage":"warm","saved":4,"proposed":9,"note":1},{"stage":"new","saved":0,"proposed":0}],"at":3})"),
                Reply::json(200, R"({"counts":[]})"), Reply::json(200, R"({"counts":[{"stage":"hot","saved":1,"proposed":1}]})")});
  auto preview = call("preview_stage_rule", {{"stageRule", json::parse(default_rule)}});
  ASSERT_TRUE(preview.ok) << preview.sentence();
  EXPECT_EQ(preview.value.dump(),
            R"({"counts":[{"stage":"warm","saved":4,"proposed":9},{"stage":"new","saved":0,"proposed":0}]})");
  EXPECT_EQ(sent()[0].body, std::string(R"({"stageRule":)") + default_rule + "}");
  EXPECT_EQ(call("preview_stage_rule", {{"stageRule", json::parse(default_rule)}}).value.dump(), R"({"counts":[]})");
  EXPECT_EQ(call("preview_stage_rule", {{"stageRule", json::parse(default_rule)}}).sentence(), unexpected);
  // A preview saves nothing, so unlike set_stage_rule it announces nothing, although it takes the
  // same argument.
  EXPECT_TRUE(announced().empty());
}

TEST_F(StagesTest, every_command_signed_out_answers_its_sentence_without_a_request) {
  start(std::nullopt);
  // The empty readings matter here: signed in, that call would answer 0 without a request, but
  // signed out it has to give the sentence, so the session is checked before the list is found
  // empty.
  const std::pair<const char*, json> calls[] = {
      {"read_lead_stage", {{"leadId", "a"}}},
      {"read_stage_rule", json::object()},
      {"preview_stage_rule", {{"stageRule", json::parse(default_rule)}}},
      {"set_stage_rule", {{"stageRule", json::parse(default_rule)}}},
      {"set_lead_marks", {{"leadIds", ids(2)}, {"mark", "messaged"}}},
      {"clear_lead_marks", {{"leadIds", ids(2)}, {"mark", "converted"}}},
      {"record_connections", {{"readings", json::array()}}},
      {"list_leads_to_connect", json::object()},
  };
  for (const auto& [command, args] : calls) EXPECT_EQ(call(command, args).sentence(), signed_out) << command;
  // The bound of the marks comes first, signed in or not.
  EXPECT_EQ(call("set_lead_marks", {{"leadIds", ids(101)}, {"mark", "messaged"}}).sentence(),
            "name 1 to 100 leads at once");
  EXPECT_TRUE(sent().empty());
  EXPECT_TRUE(announced().empty());
}

// Every reply is held at a gate, so all hundred requests must reach the server before the first is
// answered. Code that sent them one after another would stop at the first and never reach a
// hundred.
TEST_F(StagesTest, marks_go_one_request_per_lead_all_in_flight_together) {
  start();
  for (int i = 0; i < 100; ++i)
    fake().route("PUT", "/v1/orgs/o1/leads/l" + std::to_string(i) + "/marks/converted",
                 Reply{.status = 204, .hold = "marks"});
  // The call blocks until its answer is there, so it runs on another thread while this one waits
  // for the requests and then opens the gate.
  auto marked = std::async(std::launch::async, [&] {
    return call("set_lead_marks", {{"leadIds", ids(100)}, {"mark", "converted"}});
  });
  ASSERT_TRUE(fake().wait_for_holding(100, "marks"));
  fake().release("marks");
  auto answer = marked.get();
  ASSERT_TRUE(answer.ok) << answer.sentence();
  EXPECT_EQ(answer.value, nullptr);
  for (const auto& r : sent()) EXPECT_EQ(r.body, "{}");
  // A hundred marked leads give a single announcement, not one for each lead.
  EXPECT_EQ(announced(), std::vector<std::string>{leads_topic});

  // A repeated id is sent each time; a slash and a blank stay inside one segment; DELETE carries {}.
  fake().forget_requests();
  fake().route("DELETE", "/v1/orgs/o1/leads/a%2Fb%20c/marks/messaged", Reply::no_content());
  auto cleared = call("clear_lead_marks", {{"leadIds", {"a/b c", "a/b c"}}, {"mark", "messaged"}});
  ASSERT_TRUE(cleared.ok) << cleared.sentence();
  // Two equal ids make two requests: the command does not remove duplicates.
  ASSERT_EQ(sent().size(), 2u);
  for (const auto& r : sent()) {
    EXPECT_EQ(r.method, "DELETE");
    EXPECT_EQ(r.body, "{}");
  }
}

TEST_F(StagesTest, marks_that_do_not_read_or_count_out_of_range_send_nothing) {
  start();
  struct Row {
    json leads;
    json mark;
    const char* sentence;
  };
  // The counts 0 and 101 lie just outside the accepted range of 1 to 100. An empty id is refused
  // even between two good ones, and the name of a mark must match exactly, capitals included.
  Row rows[] = {
      {json::array(), "messaged", "name 1 to 100 leads at once"},
      {ids(101), "messaged", "name 1 to 100 leads at once"},
      {{"a", "", "b"}, "messaged", "invalid args `leadIds` for command `set_lead_marks`: an id is never empty"},
      {{"a"}, "Messaged", "invalid args `mark` for command `set_lead_marks`: unknown variant `Messaged`, expected `messaged` or `converted`"},
      {{"a"}, "customer", "invalid args `mark` for command `set_lead_marks`: unknown variant `customer`, expected `messaged` or `converted`"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(call("set_lead_marks", {{"leadIds", row.leads}, {"mark", row.mark}}).sentence(), row.sentence);
  EXPECT_TRUE(sent().empty());
  EXPECT_TRUE(announced().empty());
}

// Covers the failure twice: first while the other nine requests are still held, then with the
// others free to finish at any time.
TEST_F(StagesTest, the_first_failing_mark_ends_the_call_and_leads_are_still_announced) {
  start();
  // Every other request waits on a gate that opens only after the call has answered.
  for (int i = 0; i < 10; ++i)
    fake().route("PUT", "/v1/orgs/o1/leads/l" + std::to_string(i) + "/marks/messaged",
                 i == 6 ? Reply::refusal(409, "l6 is archived") : Reply{.status = 204, .hold = "rest"});
  // Only l6 can be answered at this point. If the command waited for the remaining replies before
  // reporting the refusal, this line would not return.
  auto answer = call("set_lead_marks", {{"leadIds", ids(10)}, {"mark", "messaged"}});
  EXPECT_EQ(answer.sentence(), "l6 is archived");
  // The leads are announced in spite of the error, because other marks of the same call may
  // already be stored on the server.
  EXPECT_EQ(announced(), std::vector<std::string>{leads_topic});
  fake().release("rest");

  fake().forget_requests();
  for (int i = 0; i < 5; ++i)
    fake().route("PUT", "/v1/orgs/o1/leads/l" + std::to_string(i) + "/marks/messaged",
                 i == 2 ? Reply::refusal(422, "l2 is not connected") : Reply::no_content());
  EXPECT_EQ(call("set_lead_marks", {{"leadIds", ids(5)}, {"mark", "messaged"}}).sentence(), "l2 is not connected");
  // One announcement from each of the two failed calls.
  EXPECT_EQ(announced().size(), 2u);
}

// The replies are handed out in order, so the second batch gets the second count. 250 readings are
// split into 100, 100 and 50.
TEST_F(StagesTest, records_readings_in_batches_of_100_one_after_another) {
  start();
  fake().route("POST", "/v1/orgs/o1/leads/connections",
               {Reply::json(200, R"({"recorded":90})"), Reply::json(200, R"({"recorded":100})"),
                Reply::json(200, R"({"recorded":7})")});
  auto total = call("record_connections", {{"readings", readings(250)}});
  ASSERT_TRUE(total.ok) << total.sentence();
  // The total is the sum of what the server says it recorded, 90 + 100 + 7, and not the 250
  // readings that were sent.
  EXPECT_EQ(total.value, 197);
  auto requests = sent();
  ASSERT_EQ(requests.size(), 3u);
  const std::size_t sizes[] = {100, 100, 50};
  for (std::size_t i = 0; i < 3; ++i) {
    auto body = json::parse(requests[i].body);
    ASSERT_EQ(body.size(), 1u);
    ASSERT_EQ(body["readings"].size(), sizes[i]);
    // The batches begin with readings 0, 100 and 200, so no reading is lost, repeated or moved at
    // a boundary.
    EXPECT_EQ(body["readings"][0].dump(), reading(static_cast<int>(i * 100)));
  }
  EXPECT_EQ(announced(), std::vector<std::string>{leads_topic});

  // None of leads: 0, and nothing announced; an empty list sends nothing.
  fake().forget_requests();
  fake().route("POST", "/v1/orgs/o1/leads/connections", Reply::json(200, R"({"recorded":0})"));
  EXPECT_EQ(call("record_connections", {{"readings", readings(3)}}).value, 0);
  EXPECT_EQ(call("record_connections", {{"readings", json::array()}}).value, 0);
  EXPECT_EQ(sent().size(), 1u);
  // Still the single announcement of the 250 readings: neither the call that recorded 0 nor the
  // empty list added one.
  EXPECT_EQ(announced().size(), 1u);
}

TEST_F(StagesTest, a_failing_batch_stops_the_readings_and_announces_what_was_recorded_before) {
  start();
  // The run order is served from its slot however slowly a loaded machine runs the test.
  const auto timing = state::run_order_timing();
  state::run_order_timing().life = std::chrono::hours(1);
  // The timing is shared by the whole process. Restoring it in a destructor also covers an ASSERT
  // that leaves the test early, which would otherwise leave the long life to the tests that
  // follow.
  struct Restore {
    state::RunOrderTiming saved;
    ~Restore() { state::run_order_timing() = saved; }
  } restore{timing};
  fake().route("GET", "/v1/me", Reply::json(200, R"({"id":"u1","email":"a@b.c","name":"Ann"})"));
  fake().route("GET", "/v1/orgs/o1/leads/all", Reply::json(200, R"({"leads":[)" + lead("w1", "u1", "warm") + "]}"));
  fake().route("GET", "/v1/orgs/o1/runs/candidates", Reply::json(200, R"({"leads":[]})"));
  fake().route("GET", "/v1/orgs/o1/tags", Reply::json(200, R"({"tags":[]})"));
  // Lists the leads once and returns how often all leads were fetched since the requests were last
  // forgotten. An unchanged count means the held run order was used.
  auto leads_read = [&] {
    EXPECT_TRUE(call("list_leads_to_connect", json::object()).ok);
    return fake().count("GET", "/v1/orgs/o1/leads/all");
  };
  // The first listing fetches the leads and the second is served from what was kept, so both see a
  // count of 1.
  ASSERT_EQ(leads_read(), 1u);
  ASSERT_EQ(leads_read(), 1u);

  // The first batch stays recorded on the server: its leads are announced and the run order read again.
  fake().forget_requests();
  fake().route("POST", "/v1/orgs/o1/leads/connections",
               {Reply::json(200, R"({"recorded":100})"), Reply::refusal(422, "too many"), Reply::json(200, R"({"recorded":50})")});
  EXPECT_EQ(call("record_connections", {{"readings", readings(250)}}).sentence(), "too many");
  // The second batch was refused, so the third is never sent and its reply stays unused.
  EXPECT_EQ(fake().count("POST", "/v1/orgs/o1/leads/connections"), 2u);
  EXPECT_EQ(announced(), std::vector<std::string>{leads_topic});
  // Counted since the requests were forgotten: the one read after the cleared run order.
  EXPECT_EQ(leads_read(), 1u);

  // Nothing recorded before the failure: nothing announced, the run order kept.
  fake().route("POST", "/v1/orgs/o1/leads/connections",
               {Reply::json(200, R"({"recorded":0})"), Reply::refusal(422, "too many")});
  EXPECT_EQ(call("record_connections", {{"readings", readings(150)}}).sentence(), "too many");
  fake().route("POST", "/v1/orgs/o1/leads/connections", Reply::json(200, R"({"recorded":1.5})"));
  // The count 1.5 is not a whole number, so the answer is unreadable and counts as nothing
  // recorded.
  EXPECT_EQ(call("record_connections", {{"readings", readings(1)}}).sentence(), unexpected);
  EXPECT_EQ(announced().size(), 1u);
  // No further fetch since the last check: neither failing call cleared the run order.
  EXPECT_EQ(leads_read(), 1u);

  fake().forget_requests();
  // In order: an unknown member, seenAt missing, a fractional time, and a state with a capital
  // letter.
  std::string bad[] = {
      R"({"leadUrl":"x","state":"connected","source":"page","seenAt":1,"note":1})",
      R"({"leadUrl":"x","state":"connected","source":"page"})",
      R"({"leadUrl":"x","state":"connected","source":"page","seenAt":1.5})",
      R"({"leadUrl":"x","state":"Connected","source":"page","seenAt":1})",
  };
  for (const auto& one : bad) {
    // The bad reading comes after two good ones. The list is read as a whole before any batch goes
    // out, so the good ones are not sent either.
    json list = readings(2);
    list.push_back(json::parse(one));
    auto refused = call("record_connections", {{"readings", list}});
    EXPECT_TRUE(refused.sentence().starts_with("invalid args `readings` for command `record_connections`: "))
        << refused.sentence();
  }
  EXPECT_TRUE(sent().empty());
}

TEST_F(StagesTest, lists_the_users_own_warm_leads_in_run_order_50_at_a_time) {
  start();
  std::string all = R"({"leads":[)";
  for (int i = 0; i < 120; ++i) all += lead("w" + std::to_string(i), "u1", "warm") + ",";
  // Three leads that must not be counted: x1 belongs to another member, x2 is cold and x3 has no
  // stage. The total therefore stays at 120.
  all += lead("x1", "u2", "warm") + "," + lead("x2", "u1", "cold") + "," + lead("x3", "u1", nullptr) + "]}";
  fake().route("GET", "/v1/me", Reply::json(200, R"({"id":"u1","email":"a@b.c","name":"Ann"})"));
  fake().route("GET", "/v1/orgs/o1/leads/all", Reply::json(200, all));
  // The one run candidate is checked first, so it leads the order.
  fake().route("GET", "/v1/orgs/o1/runs/candidates",
               Reply::json(200, R"({"leads":[{"leadId":"w119","lookedUp":false,"high":0,"medium":0,"tags":[]}]})"));
  fake().route("GET", "/v1/orgs/o1/tags", Reply::json(200, R"({"tags":[]})"));

  std::vector<std::size_t> sizes;
  std::vector<std::string> firsts;
  json cursor = nullptr;
  do {
    // The first call leaves the cursor out, and each later one passes on the next value of the
    // page before.
    auto page = call("list_leads_to_connect", cursor.is_null() ? json::object() : json{{"cursor", cursor}});
    ASSERT_TRUE(page.ok) << page.sentence();
    EXPECT_EQ(page.value["total"], 120);
    sizes.push_back(page.value["leads"].size());
    firsts.push_back(page.value["leads"][0]["id"]);
    for (const auto& l : page.value["leads"]) EXPECT_EQ(l["ownerId"], "u1");
    // The last page answers null, which ends the loop. The limit of five pages keeps a cursor that
    // never ends from looping for ever.
    cursor = page.value["next"];
  } while (!cursor.is_null() && sizes.size() < 5);
  EXPECT_EQ(sizes, (std::vector<std::size_t>{50, 50, 20}));
  // With w119 moved to the front the order is w119, w0, w1 and so on. The first page ends at w48,
  // the second runs from w49 to w98, and the third starts at w99.
  EXPECT_EQ(firsts, (std::vector<std::string>{"w119", "w49", "w99"}));
  // All three pages come from one fetch of the leads, while the signed-in user is asked for again
  // with each page.
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o1/leads/all"), 1u);
  EXPECT_EQ(fake().count("GET", "/v1/me"), 3u);

  // A cursor that is not among the user's warm leads, be it a cold lead, another member's or an
  // unknown id, gives an empty last page. It does not start again from the beginning, and the
  // total is still reported.
  for (const char* gone : {"x2", "x1", "nobody"}) {
    auto empty = call("list_leads_to_connect", {{"cursor", gone}});
    ASSERT_TRUE(empty.ok) << empty.sentence();
    EXPECT_EQ(empty.value.dump(), R"({"leads":[],"total":120,"next":null})");
  }
  EXPECT_TRUE(announced().empty());

  fake().route("GET", "/v1/me", Reply::refusal(401, "expired"));
  // A cursor of null is accepted like a missing one. As the user is read on every call, the 401 is
  // noticed even though the run order is still held.
  EXPECT_EQ(call("list_leads_to_connect", {{"cursor", nullptr}}).sentence(), "expired");
  EXPECT_FALSE(std::filesystem::exists(session_path()));
}

}  // namespace
}  // namespace quorvel::commands
