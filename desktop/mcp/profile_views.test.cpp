/*
 * Exercises the three profile view tools through the main tool router against a fake server,
 * checking both the answers and the requests sent. Small builders make the leads, views and
 * viewers, and most tests start a session, script replies for a path, call a tool, then read back
 * what was recorded. The two sending tools share a batch size of 100 but merge repeated leads in
 * opposite ways, so each has its own test. Replies are taken in order, one for each request, and
 * recorded requests pile up until forget_requests is called.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mcp/main_router.hpp"
#include "support/fake_api.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Recorded;
using testing::Reply;

constexpr auto record_path = "/v1/orgs/o1/profile-views";
constexpr auto viewers_path = "/v1/orgs/o1/profile-views/viewers";
constexpr std::int64_t day_ms = 86'400'000;

// The id also ends the LinkedIn address, so two leads with different ids never share one.
Json lead(const std::string& id) {
  return {{"id", id}, {"ownerId", "u1"}, {"linkedinUrl", "https://www.linkedin.com/in/" + id}, {"createdAt", 1}};
}

// A lead with one view, told apart by the view's id.
Json lead_views(const std::string& lead_id, const std::string& view_id) {
  // The view carries all five members the tools need to read it; a case further down leaves out
  // createdAt to get the reply refused.
  return {{"lead", lead(lead_id)},
          {"views", Json::array({{{"id", view_id}, {"leadId", lead_id}, {"viewedAt", 10}, {"precision", 60000},
                                  {"createdAt", 11}}})}};
}

// An empty vector gives {"leads":[]}, a valid answer with no leads, which is not the same as a
// body without the member.
std::string answer_of(std::vector<Json> entries) {
  return Json{{"leads", Json(std::move(entries))}}.dump();
}

// Each entry as "lead/view", in the answer's order.
std::vector<std::string> entries(const Json& answer) {
  // Reads only the first view of each entry and throws on an entry with none, which is enough here
  // because lead_views puts in exactly one.
  std::vector<std::string> out;
  for (const auto& entry : answer.at("leads"))
    out.push_back(entry.at("lead").at("id").get<std::string>() + "/" +
                  entry.at("views").at(0).at("id").get<std::string>());
  return out;
}

// viewedAt equals the viewer's position, so a test can follow the order across batches by counting
// up from 0.
Json viewers(int count) {
  Json out = Json::array();
  for (int i = 0; i < count; ++i)
    out.push_back({{"profile", "https://www.linkedin.com/in/v" + std::to_string(i)}, {"viewedAt", i},
                   {"precision", 86400000}});
  return out;
}

// Wall clock time since 1970 in milliseconds, the unit of the `since` the tool sends.
std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Each test gets its own harness on the main router, so a tool that router doesn't hold would fail
// here too.
class ProfileViewTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  ProfileViewTools() : ToolHarness(&main_tool_router) {}

  // Parses every recorded body in the order sent. Json::parse throws on an empty body, so this
  // suits the POST tests and not the GET one.
  std::vector<Json> bodies() {
    std::vector<Json> out;
    for (const auto& r : fake().requests()) out.push_back(Json::parse(r.body));
    return out;
  }
};

// The session has no org, so either error could be given. Getting the precision sentence shows
// that the viewers are checked first; getting the org sentence for an empty list shows that the
// org check still follows.
TEST_F(ProfileViewTools, refuse_a_view_without_precision_before_the_session_is_looked_at) {
  start(R"({"token":"t","org":null})");
  // Zero and a negative precision are both refused. The third viewer is wrong as well, so the
  // sentence naming v1 shows that the first bad view in the list is the one reported.
  for (std::int64_t precision : {0, -60000}) {
    Json listed = viewers(3);
    listed[1]["precision"] = precision;
    listed[2]["precision"] = 0;
    EXPECT_EQ(failure("record_profile_views", {{"viewers", listed}}),
              "the view by https://www.linkedin.com/in/v1 has no precision: give the unit its time is rounded to");
  }
  // An empty list still needs the org, as any list does.
  EXPECT_EQ(failure("record_profile_views", {{"viewers", Json::array()}}), "Choose the org you work in first.");
  EXPECT_EQ(failure("profile_viewers", {{"profiles", Json::array()}}), "Choose the org you work in first.");
  // Neither kind of refusal may reach the server.
  EXPECT_TRUE(fake().requests().empty());
}

// 250 viewers go out as 100, 100 and 50. Lead l1 is answered in the first and the third batch: the
// later entry wins and also takes the later place, which gives l2, l3, l1 and not l1, l2, l3.
TEST_F(ProfileViewTools, record_viewers_100_a_request_keeping_each_leads_last_answer) {
  start(R"({"token":"t","org":"o1"})");
  // One reply for each batch. The middle one has no leads, so an empty answer must neither stop
  // the run nor drop what came before it.
  fake().route("POST", record_path,
               {Reply::json(200, answer_of({lead_views("l1", "first"), lead_views("l2", "x")})),
                Reply::json(200, answer_of({})),
                Reply::json(200, answer_of({lead_views("l3", "y"), lead_views("l1", "third")}))});
  Json listed = viewers(250);
  // Only the first viewer has a headline, so the bodies below show both a given one and a missing
  // one.
  listed[0]["headline"] = "Founder at Acme";
  EXPECT_EQ(entries(answer("record_profile_views", {{"viewers", listed}})),
            (std::vector<std::string>{"l2/x", "l3/y", "l1/third"}));

  auto sent = bodies();
  ASSERT_EQ(sent.size(), 3u);
  // Counts on across the batches and is not reset, so a viewer lost, repeated or moved at a batch
  // edge breaks the comparison.
  std::size_t next = 0;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(fake().requests()[i].method, "POST");
    EXPECT_EQ(fake().requests()[i].target, record_path);
    const auto& batch = sent[i].at("viewers");
    // The first two batches are full and the last holds the 50 left over.
    EXPECT_EQ(batch.size(), i < 2 ? 100u : 50u);
    for (const auto& viewer : batch) EXPECT_EQ(viewer.at("viewedAt"), next++);
  }
  // Comparing the dumped text pins the order of members too: headline comes second although it was
  // added to the argument last.
  EXPECT_EQ(sent[0]["viewers"][0].dump(),
            R"({"profile":"https://www.linkedin.com/in/v0","headline":"Founder at Acme","viewedAt":0,"precision":86400000})");
  // A headline left out is sent as null, not dropped.
  EXPECT_EQ(sent[0]["viewers"][1].dump(),
            R"({"profile":"https://www.linkedin.com/in/v1","headline":null,"viewedAt":1,"precision":86400000})");
  EXPECT_TRUE(announced().empty());  // the window lists no views
}

// The reverse of the recording rule: l1 comes back in both batches, and the entry from the first
// one is kept in its first place while the later one is dropped.
TEST_F(ProfileViewTools, look_up_profiles_100_a_request_keeping_each_leads_first_answer) {
  start(R"({"token":"t","org":"o1"})");
  fake().route("POST", viewers_path,
               {Reply::json(200, answer_of({lead_views("l1", "first"), lead_views("l2", "x")})),
                Reply::json(200, answer_of({lead_views("l3", "y"), lead_views("l1", "second")}))});
  std::vector<std::string> profiles;
  for (int i = 0; i < 150; ++i) profiles.push_back("p" + std::to_string(i));
  // Positions 0 and 149 fall in different batches, so p0 goes out in both; removing duplicates
  // would leave the second batch with 49 profiles.
  profiles[149] = profiles[0];  // the same profile twice: sent as given
  EXPECT_EQ(entries(answer("profile_viewers", {{"profiles", profiles}})),
            (std::vector<std::string>{"l1/first", "l2/x", "l3/y"}));
  auto sent = bodies();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].at("profiles").get<std::vector<std::string>>(),
            std::vector<std::string>(profiles.begin(), profiles.begin() + 100));
  EXPECT_EQ(sent[1].at("profiles").get<std::vector<std::string>>(),
            std::vector<std::string>(profiles.begin() + 100, profiles.end()));

  // Clears the two requests made above, so the final check sees only what the empty lists cause.
  fake().forget_requests();
  // With an org chosen, an empty list is answered at once with no leads.
  EXPECT_EQ(answer("profile_viewers", {{"profiles", Json::array()}}), Json::parse(R"j({"leads":[]})j"));
  EXPECT_EQ(answer("record_profile_views", {{"viewers", Json::array()}}), Json::parse(R"j({"leads":[]})j"));
  EXPECT_TRUE(fake().requests().empty());
}

// A batch that fails makes the whole call fail with that batch's own sentence. Leads from the
// batches before it are not answered, though those requests have already gone out.
TEST_F(ProfileViewTools, answer_a_failing_batch_alone_the_batches_before_it_sent) {
  start(R"({"token":"t","org":"o1"})");
  struct Case {
    const char* what;
    Reply second;
    std::string sentence;
  };
  // Covers a refusal from the server, whose words are passed on, and two 200 replies that don't
  // read: one without `leads`, one whose view lacks createdAt.
  const Case cases[] = {
      {"a refusal", Reply::refusal(422, "Too many views at once."), "Too many views at once."},
      {"no leads", Reply::json(200, "{}"), "the server answered 200 OK in an unexpected shape"},
      {"a view without createdAt",
       Reply::json(200, answer_of({{{"lead", lead("l1")},
                                    {"views", Json::array({{{"id", "v"}, {"leadId", "l1"}, {"viewedAt", 1},
                                                            {"precision", 1}}})}}})),
       "the server answered 200 OK in an unexpected shape"},
  };
  for (const auto& c : cases) {
    fake().forget_requests();
    // The first batch succeeds and the second gets the case's reply, so the failure comes with one
    // batch recorded and one still waiting.
    fake().route("POST", record_path, {Reply::json(200, answer_of({lead_views("l1", "v")})), c.second});
    EXPECT_EQ(failure("record_profile_views", {{"viewers", viewers(250)}}), c.sentence) << c.what;
    EXPECT_EQ(fake().requests().size(), 2u) << c.what;  // the third batch is never sent
  }
  EXPECT_TRUE(announced().empty());
}

// The tool turns a count of days into a `since` time in milliseconds, 90 days back when none is
// given.
TEST_F(ProfileViewTools, list_the_views_since_days_before_now_never_before_1970) {
  start(R"({"token":"t","org":"o1"})");
  fake().route("GET", record_path, Reply::json(200, answer_of({lead_views("l1", "v")})));
  struct Case {
    const char* what;
    Json arguments;
    std::int64_t days;  // -1: since is 0
  };
  // The largest count is the top of an unsigned 32-bit number: about 3.7e17 ms, which fits in 64
  // bits but reaches far before 1970, so `since` is held at 0.
  const Case cases[] = {
      {"no arguments", nullptr, 90},
      {"no days", Json::object(), 90},
      {"days null", {{"days", nullptr}}, 90},
      {"today", {{"days", 0}}, 0},
      {"a week", {{"days", 7}}, 7},
      {"the largest", {{"days", 4294967295u}}, -1},
  };
  for (const auto& c : cases) {
    fake().forget_requests();
    // The tool reads the clock itself, so the exact time can't be known. Reading it before and
    // after the call gives a range that `since` must fall in, each end moved back by the same
    // days.
    const auto before = now_ms();
    EXPECT_EQ(entries(answer("list_profile_views", c.arguments)), std::vector<std::string>{"l1/v"}) << c.what;
    const auto after = now_ms();
    ASSERT_EQ(fake().requests().size(), 1u) << c.what;
    const std::string target = fake().requests()[0].target;
    const std::string prefix = std::string(record_path) + "?since=";
    ASSERT_TRUE(target.starts_with(prefix)) << target;
    const auto since = std::stoll(target.substr(prefix.size()));
    if (c.days < 0) {
      // Compares the whole target, so nothing may follow the 0.
      EXPECT_EQ(target, prefix + "0") << c.what;
    } else {
      EXPECT_GE(since, before - c.days * day_ms) << c.what;
      EXPECT_LE(since, after - c.days * day_ms) << c.what;
    }
  }

  fake().forget_requests();
  // Below zero, a fraction, one above the 32-bit maximum, and a number written as text: each fails
  // to read as a count of days.
  for (const Json& days : {Json(-1), Json(1.5), Json(4294967296u), Json("7")}) {
    auto result = ask("list_profile_views", {{"days", days}});
    ASSERT_FALSE(result.ok()) << days;
    // -32602 is JSON-RPC's code for invalid params, so these fail as protocol errors and not as a
    // tool's own failed answer.
    EXPECT_EQ(result.error().code, -32602) << days;
  }
  EXPECT_TRUE(fake().requests().empty());
}

}  // namespace
}  // namespace quorvel::mcp
