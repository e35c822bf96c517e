#include "commands/all.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include <date/tz.h>
#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "state/profiles.hpp"
#include "transport/answer_limit.hpp"

#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"
#include "support/wait.hpp"

namespace quorvel::commands {
namespace {

using json = nlohmann::ordered_json;
using testing::Recorded;
using testing::Reply;

constexpr auto signed_out = "You're signed out. Sign in again.";
constexpr auto cards_path = "/v1/orgs/o1/activities/cards";
constexpr auto leads_path = "/v1/orgs/o1/leads/all";
constexpr auto candidates_path = "/v1/orgs/o1/runs/candidates";
constexpr auto tags_path = "/v1/orgs/o1/tags";
// 2026-10-21T12:00:00Z, a Wednesday.
constexpr std::int64_t noon = 1'792'584'000'000;

json activity(const std::string& id, const std::string& kind = "post", std::int64_t at = noon) {
  return {{"id", id},     {"leadId", "l1"}, {"leadUrl", "https://www.linkedin.com/in/ada"},
          {"kind", kind}, {"url", "https://www.linkedin.com/feed/update/" + id},
          {"occurredAt", at}, {"media", {{"images", json::array()}}}, {"tags", json::array()}, {"createdAt", 1}};
}

json card_of(const json& activity, json engagements = json::array(), json responses = json::array()) {
  return {{"activity", activity},
          {"schedules", json::array()},
          {"engagements", std::move(engagements)},
          {"responses", std::move(responses)}};
}

json lead(const std::string& id) {
  return {{"id", id}, {"ownerId", "u1"}, {"linkedinUrl", "https://www.linkedin.com/in/" + id}, {"createdAt", 1}};
}

std::vector<std::string> ids_of(std::size_t from, std::size_t to) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < to; ++i) out.push_back("a" + std::to_string(i));
  return out;
}

Reply page_of(const std::vector<std::string>& ids, std::optional<std::string> next) {
  json page = {{"activities", json::array()}, {"next", next ? json(*next) : json(nullptr)}};
  for (const auto& id : ids) page["activities"].push_back(activity(id));
  return Reply::json(200, page.dump());
}

std::vector<std::string> targets(const std::vector<Recorded>& requests, const std::string& prefix = "") {
  std::vector<std::string> out;
  for (const auto& r : requests)
    if (r.target.starts_with(prefix)) out.push_back(r.method + " " + r.target);
  return out;
}

class ProfilesTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  void SetUp() override {
    saved_ = state::profile_clock();
    state::profile_clock().zone = date::locate_zone("America/New_York");
    state::profile_clock().now = [] { return std::chrono::system_clock::time_point(std::chrono::milliseconds(noon)); };
  }
  void TearDown() override { state::profile_clock() = saved_; }

  void start(std::optional<std::string> session = R"({"token":"t","org":"o1"})") {
    AppHarness::start(std::move(session));
  }

  // The cards of exactly the ids asked for, in their order, from a handler (the chunks differ).
  void serve_cards() {
    fake().handle(cards_path, [](const Recorded& r) {
      json cards = json::array();
      const json asked = json::parse(r.body);
      for (const auto& id : asked["ids"]) cards.push_back(card_of(activity(id.get<std::string>())));
      return Reply::json(200, json{{"cards", cards}}.dump());
    });
  }

  // Leads a, c and l1 on the run order (never checked first), unless told otherwise; the slot is
  // emptied so that each profile builds its own.
  void serve_run_order(const std::string& candidates =
                           R"({"leads":[{"leadId":"a","lookedUp":true,"high":0,"medium":0,"tags":[]},)"
                           R"({"leadId":"l1","checkedAt":7,"postedAt":6,"lookedUp":true,"high":1,"medium":0,"tags":[]},)"
                           R"({"leadId":"c","lookedUp":true,"high":0,"medium":0,"tags":[]}]})") {
    fake().route("GET", leads_path, Reply::json(200, json{{"leads", {lead("a"), lead("l1"), lead("c")}}}.dump()));
    fake().route("GET", candidates_path, Reply::json(200, candidates));
    fake().route("GET", tags_path, Reply::json(200, R"({"tags":[]})"));
    state()->run_order.clear();
  }

  // Everything a profile of l1 reads, with these activities on one page, and unless told otherwise
  // their cards.
  void serve_profile(const std::string& id_path, std::optional<Reply> activities, bool cards = true) {
    serve_run_order();
    if (cards) serve_cards();
    fake().route("GET", "/v1/orgs/o1/leads/" + id_path, Reply::json(200, lead("l1").dump()));
    if (activities) fake().route("GET", "/v1/orgs/o1/leads/" + id_path + "/activities", std::move(*activities));
    fake().route("GET", "/v1/orgs/o1/leads/" + id_path + "/cost", Reply::json(200, R"({"usd":0.0042,"checks":4})"));
  }

 private:
  state::ProfileClock saved_;
};

// --- A page of activities ---

TEST_F(ProfilesTest, lead_activities_asks_twenty_from_the_cursor_given_and_answers_their_cards_in_order) {
  start();
  fake().route("GET", "/v1/orgs/o1/leads/l%2F1%201/activities", page_of({"a2", "a1"}, "a0"));
  // The server answers the cards in another order; the page's order wins.
  fake().route("POST", cards_path,
               Reply::json(200, json{{"cards", {card_of(activity("a1")), card_of(activity("a2"))}}}.dump()));
  struct Case {
    json args;
    const char* target;
  };
  for (const Case& c : {Case{{{"id", "l/1 1"}}, "GET /v1/orgs/o1/leads/l%2F1%201/activities?limit=20"},
                        Case{{{"id", "l/1 1"}, {"from", nullptr}}, "GET /v1/orgs/o1/leads/l%2F1%201/activities?limit=20"},
                        Case{{{"id", "l/1 1"}, {"from", "a 3"}},
                             "GET /v1/orgs/o1/leads/l%2F1%201/activities?from=a%203&limit=20"}}) {
    fake().forget_requests();
    auto answer = call("lead_activities", c.args);
    ASSERT_TRUE(answer.ok) << answer.sentence();
    EXPECT_EQ(answer.value["next"], "a0");
    ASSERT_EQ(answer.value["activities"].size(), 2u);
    EXPECT_EQ(answer.value["activities"][0]["activity"]["id"], "a2");
    EXPECT_EQ(answer.value["activities"][1]["activity"]["id"], "a1");
    auto sent = fake().requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].method + " " + sent[0].target, c.target);
    EXPECT_EQ(sent[1].body, R"({"ids":["a2","a1"]})");
  }
  EXPECT_TRUE(announced().empty());
}

TEST_F(ProfilesTest, lead_activities_keeps_its_limit_within_one_to_a_hundred_and_an_empty_page_asks_no_cards) {
  start();
  fake().route("GET", "/v1/orgs/o1/leads/l1/activities", page_of({}, "z"));
  for (auto [limit, query] : {std::pair{0u, "limit=1"}, {250u, "limit=100"}, {50u, "limit=50"}}) {
    fake().forget_requests();
    auto page = testing::run_task(state()->executor, state()->profiles->lead_activities("l1", std::nullopt, limit));
    ASSERT_TRUE(page.ok());
    EXPECT_TRUE(page.value().activities.empty());
    EXPECT_EQ(page.value().next, "z");
    EXPECT_EQ(targets(fake().requests()),
              std::vector<std::string>{std::string("GET /v1/orgs/o1/leads/l1/activities?") + query});
  }
}

TEST_F(ProfilesTest, lead_activities_answers_the_failure_of_either_request) {
  start();
  fake().route("GET", "/v1/orgs/o1/leads/l1/activities", page_of({"a1"}, std::nullopt));
  fake().route("POST", cards_path, Reply::refusal(400, "Too many ids."));
  EXPECT_EQ(call("lead_activities", {{"id", "l1"}}).sentence(), "Too many ids.");
  fake().route("GET", "/v1/orgs/o1/leads/l1/activities", Reply::json(200, R"({"next":null})"));
  EXPECT_EQ(call("lead_activities", {{"id", "l1"}}).sentence(), "the server answered 200 OK in an unexpected shape");
  // A signed-out answer forgets the session: the next call sends nothing.
  fake().route("GET", "/v1/orgs/o1/leads/l1/activities", Reply::refusal(401, "expired"));
  EXPECT_EQ(call("lead_activities", {{"id", "l1"}}).sentence(), "expired");
  fake().forget_requests();
  EXPECT_EQ(call("lead_activities", {{"id", "l1"}}).sentence(), signed_out);
  EXPECT_TRUE(fake().requests().empty());
}

// --- The profile ---

TEST_F(ProfilesTest, lead_profile_reads_every_page_of_a_hundred_and_the_cards_of_all) {
  start();
  serve_profile("l%2F1", std::nullopt);
  fake().route("GET", "/v1/orgs/o1/leads/l%2F1/activities?limit=100", page_of(ids_of(0, 100), "a100"));
  fake().route("GET", "/v1/orgs/o1/leads/l%2F1/activities?from=a100&limit=100", page_of(ids_of(100, 200), "a200"));
  fake().route("GET", "/v1/orgs/o1/leads/l%2F1/activities?from=a200&limit=100", page_of(ids_of(200, 250), std::nullopt));
  auto answer = call("lead_profile", {{"id", "l/1"}});
  ASSERT_TRUE(answer.ok) << answer.sentence();
  EXPECT_EQ(answer.value["summary"]["posts"], 250);
  EXPECT_EQ(answer.value["importance"]["unjudged"], 250);
  EXPECT_EQ(answer.value["calendar"]["days"].dump(), R"([{"date":"2026-10-21","posts":250,"comments":0}])");
  EXPECT_EQ(targets(fake().requests(), "/v1/orgs/o1/leads/l%2F1/activities"),
            (std::vector<std::string>{"GET /v1/orgs/o1/leads/l%2F1/activities?limit=100",
                                      "GET /v1/orgs/o1/leads/l%2F1/activities?from=a100&limit=100",
                                      "GET /v1/orgs/o1/leads/l%2F1/activities?from=a200&limit=100"}));
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o1/leads/l%2F1"), 1u);
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o1/leads/l%2F1/cost"), 1u);
  std::vector<std::string> asked;
  for (const auto& r : fake().requests())
    if (r.target == cards_path) {
      const json body = json::parse(r.body);
      for (const auto& id : body["ids"]) asked.push_back(id.get<std::string>());
    }
  EXPECT_EQ(asked.size(), 250u);
  std::sort(asked.begin(), asked.end());
  auto all = ids_of(0, 250);
  std::sort(all.begin(), all.end());
  EXPECT_EQ(asked, all);
  EXPECT_TRUE(announced().empty());
}

// Pages of a hundred activities without a next on the last, each activity's id aN.
void serve_pages(testing::FakeApi& fake, std::size_t pages, const std::function<json(std::size_t)>& activity_at) {
  for (std::size_t p = 0; p < pages; ++p) {
    json page = {{"activities", json::array()},
                 {"next", p + 1 < pages ? json("a" + std::to_string((p + 1) * 100)) : json(nullptr)}};
    for (std::size_t i = p * 100; i < (p + 1) * 100; ++i) page["activities"].push_back(activity_at(i));
    const std::string from = p == 0 ? "" : "from=a" + std::to_string(p * 100) + "&";
    fake.route("GET", "/v1/orgs/o1/leads/l1/activities?" + from + "limit=100", Reply::json(200, page.dump()));
  }
}

// The cards of a thousand activities are asked a hundred ids a request, a few requests at once:
// each next one goes once one was answered, never ten at once.
TEST_F(ProfilesTest, lead_profile_asks_the_cards_of_its_activities_a_few_requests_at_once) {
  start();
  serve_profile("l1", std::nullopt, false);
  serve_pages(fake(), 10, [](std::size_t i) { return activity("a" + std::to_string(i)); });
  // Each request of cards waits on a gate of its own, named in the order they came.
  std::atomic<std::size_t> arrived{0};
  fake().handle(cards_path, [&](const Recorded& r) {
    json cards = json::array();
    const json asked = json::parse(r.body);
    for (const auto& id : asked["ids"]) cards.push_back(card_of(activity(id.get<std::string>())));
    Reply reply = Reply::json(200, json{{"cards", cards}}.dump());
    reply.hold = "cards " + std::to_string(arrived++);
    return reply;
  });
  auto answer = std::async(std::launch::async, [&] { return call("lead_profile", {{"id", "l1"}}); });
  // Each answered in turn once as many as may be asked at once are waiting.
  std::size_t most = 0;
  for (std::size_t answered = 0; answered < 10; ++answered) {
    const std::size_t waiting = std::min<std::size_t>(4, 10 - answered);
    ASSERT_TRUE(testing::eventually([&] { return arrived.load() >= answered + waiting; })) << answered;
    most = std::max(most, arrived.load() - answered);
    fake().release("cards " + std::to_string(answered));
  }
  auto got = answer.get();
  ASSERT_TRUE(got.ok) << got.sentence();
  EXPECT_EQ(got.value["summary"]["posts"], 1000);
  EXPECT_EQ(arrived.load(), 10u);
  EXPECT_EQ(most, 4u) << "the most requests of cards unanswered at once";
}

// What the walk keeps and the cards asked after it are counted together, at what they hold: pages
// whose cards each hold far less than one answer may take still end the profile once they pass it
// together, with that answer's sentence, and the requests after it are not sent.
TEST_F(ProfilesTest, lead_profile_counts_the_cards_it_asks_for_in_what_its_walk_keeps) {
  const auto saved = cloud::limits::answer_limit().exchange(std::size_t(2) << 20);
  start();
  serve_profile("l1", std::nullopt, false);
  serve_pages(fake(), 10, [](std::size_t i) { return activity("a" + std::to_string(i)); });
  // 100 cards of 5 KB texts a request: a quarter of what one answer may take.
  fake().handle(cards_path, [](const Recorded& r) {
    json cards = json::array();
    const json asked = json::parse(r.body);
    for (const auto& id : asked["ids"]) {
      json a = activity(id.get<std::string>());
      a["text"] = std::string(5000, 't');
      cards.push_back(card_of(a));
    }
    return Reply::json(200, json{{"cards", cards}}.dump());
  });
  const auto sentence = call("lead_profile", {{"id", "l1"}}).sentence();
  cloud::limits::answer_limit().store(saved);
  EXPECT_EQ(sentence, "the server's answer passed 2 MiB, more than Quorvel reads in one answer");
  EXPECT_GE(fake().count("POST", cards_path), 3u);
  EXPECT_LT(fake().count("POST", cards_path), 10u);
}

// The walk counts what its items hold, not their text: activities of many one-letter tags, whose
// pages together are far less text than one answer may take, hold more than it once kept.
TEST_F(ProfilesTest, lead_profile_counts_what_its_activities_hold_rather_than_their_text) {
  const auto saved = cloud::limits::answer_limit().exchange(std::size_t(1) << 20);
  start();
  serve_profile("l1", std::nullopt);
  // 50 one-letter tags an activity: 20 KB of text a page, 160 KB or more held.
  serve_pages(fake(), 12, [](std::size_t i) {
    json a = activity("a" + std::to_string(i));
    a["tags"] = std::vector<std::string>(50, "a");
    return a;
  });
  const auto sentence = call("lead_profile", {{"id", "l1"}}).sentence();
  cloud::limits::answer_limit().store(saved);
  EXPECT_EQ(sentence, "the server's answer passed 1 MiB, more than Quorvel reads in one answer");
  std::size_t text = 0;
  for (const auto& r : fake().requests())
    if (r.target.starts_with("/v1/orgs/o1/leads/l1/activities")) ++text;
  EXPECT_LT(text, 12u) << "pages read";
  EXPECT_EQ(fake().count("POST", cards_path), 0u);
}

TEST_F(ProfilesTest, lead_profile_fails_as_an_answer_of_an_unexpected_shape_when_a_page_names_a_cursor_already_followed) {
  start();
  serve_profile("l1", std::nullopt);
  fake().route("GET", "/v1/orgs/o1/leads/l1/activities?limit=100", page_of({"a0"}, "p1"));
  fake().route("GET", "/v1/orgs/o1/leads/l1/activities?from=p1&limit=100", page_of({"a1"}, "p2"));
  fake().route("GET", "/v1/orgs/o1/leads/l1/activities?from=p2&limit=100", page_of({"a2"}, "p1"));
  EXPECT_EQ(call("lead_profile", {{"id", "l1"}}).sentence(), "the server answered 200 OK in an unexpected shape");
  EXPECT_EQ(targets(fake().requests(), "/v1/orgs/o1/leads/l1/activities").size(), 3u);
}

TEST_F(ProfilesTest, lead_profile_writes_the_lead_its_standing_figures_and_cost) {
  start();
  const json engagement = {{"id", "e1"},         {"activityId", "a1"}, {"part", "comment"}, {"text", "Well said!"},
                           {"source", "manual"}, {"madeAt", 5},        {"createdAt", 6}};
  const json response = {{"id", "r1"}, {"engagementId", "e1"}, {"part", "reply"}, {"text", "Thanks"},
                         {"urn", "urn:li:comment:1"}, {"by", {{"name", "Ada"}, {"url", "https://www.linkedin.com/in/ada"}}},
                         {"byLead", true}, {"madeAt", 7}, {"createdAt", 8}};
  serve_profile("l1", page_of({"a1"}, std::nullopt));
  json a1 = activity("a1");
  a1["importance"] = "high";
  fake().route("POST", cards_path, Reply::json(200, json{{"cards", {card_of(a1, {engagement}, {response})}}}.dump()));
  auto answer = call("lead_profile", {{"id", "l1"}});
  ASSERT_TRUE(answer.ok) << answer.sentence();
  const auto& p = answer.value;
  EXPECT_EQ(p["lead"]["id"], "l1");
  EXPECT_EQ(p["standing"].dump(),
            R"({"tier":"dormant","band":"high","place":3,"of":3,"checkedAt":7,"postedAt":6})");
  EXPECT_EQ(p["summary"].dump(),
            R"({"posts":1,"comments":0,"engaged":1,"yourComments":1,"yourReactions":0,"yourReposts":0,"likes":0,"replies":1,"answered":1})");
  EXPECT_EQ(p["calendar"].dump(),
            R"({"first":"2025-10-19","today":"2026-10-21","days":[{"date":"2026-10-21","posts":1,"comments":0}]})");
  EXPECT_EQ(p["importance"].dump(), R"({"high":1,"medium":0,"low":0,"unjudged":0})");
  EXPECT_EQ(p["paths"].dump(), R"([{"level":"high","you":"commented","they":"answered","activities":1}])");
  EXPECT_EQ(p["cost"].dump(), R"({"usd":0.0042,"checks":4})");
}

TEST_F(ProfilesTest, lead_profile_of_a_lead_off_the_run_order_or_without_activities) {
  start();
  serve_profile("l1", page_of({}, std::nullopt));
  serve_run_order(R"({"leads":[{"leadId":"a","lookedUp":true,"high":0,"medium":0,"tags":[]}]})");
  auto answer = call("lead_profile", {{"id", "l1"}});
  ASSERT_TRUE(answer.ok) << answer.sentence();
  EXPECT_TRUE(answer.value["standing"].is_null());
  EXPECT_EQ(answer.value["summary"]["posts"], 0);
  EXPECT_EQ(answer.value["calendar"].dump(), R"({"first":"2025-10-19","today":"2026-10-21","days":[]})");
  EXPECT_EQ(answer.value["paths"], json::array());
  EXPECT_EQ(answer.value["cost"]["checks"], 4);
  EXPECT_EQ(targets(fake().requests(), "/v1/orgs/o1/leads/l1/activities"),
            std::vector<std::string>{"GET /v1/orgs/o1/leads/l1/activities?limit=100"});
  EXPECT_EQ(fake().count("POST", cards_path), 0u);
}

TEST_F(ProfilesTest, lead_profile_answers_each_failure_with_its_sentence_and_no_profile) {
  start();
  struct Case {
    const char* name;
    const char* path;
    Reply reply;
    const char* sentence;
  };
  // The run order's case comes first: a run order that an earlier case's reads built may still be
  // stored in its slot after the case ended.
  const std::vector<Case> cases = {
      {"the run order failing", candidates_path, Reply::refusal(400, "The candidates are not ready."),
       "The candidates are not ready."},
      {"an unknown lead", "/v1/orgs/o1/leads/l1", Reply::refusal(404, "Not found."), "no such lead"},
      {"a cost read failing", "/v1/orgs/o1/leads/l1/cost", Reply::refusal(500, "boom"), "boom"},
      {"a cost without checks", "/v1/orgs/o1/leads/l1/cost", Reply::json(200, R"({"usd":1})"),
       "the server answered 200 OK in an unexpected shape"},
      {"an activity page failing", "/v1/orgs/o1/leads/l1/activities", Reply::refusal(400, "Bad cursor."), "Bad cursor."},
      {"the cards failing", cards_path, Reply::refusal(400, "Too many ids."), "Too many ids."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    serve_profile("l1", page_of({"a1"}, std::nullopt));
    fake().route(c.path == std::string(cards_path) ? "POST" : "GET", c.path, c.reply);
    fake().forget_requests();
    auto answer = call("lead_profile", {{"id", "l1"}});
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.sentence(), c.sentence);
    if (std::string(c.sentence) == "no such lead") {
      EXPECT_EQ(fake().count("POST", cards_path), 0u);
      EXPECT_EQ(fake().count("GET", "/v1/orgs/o1/leads/l1/cost"), 1u);
    }
  }
}

TEST_F(ProfilesTest, lead_profile_has_its_four_reads_under_way_at_once_and_the_first_failure_ends_it) {
  start();
  serve_profile("l1", std::nullopt);
  Reply held_page = page_of({"a1"}, std::nullopt);
  held_page.hold = "page";
  fake().route("GET", "/v1/orgs/o1/leads/l1/activities", held_page);
  Reply held_lead = Reply::json(200, lead("l1").dump());
  held_lead.hold = "lead";
  fake().route("GET", "/v1/orgs/o1/leads/l1", held_lead);
  Reply held_leads = Reply::json(200, json{{"leads", {lead("l1")}}}.dump());
  held_leads.hold = "leads";
  fake().route("GET", leads_path, held_leads);
  Reply held_cost = Reply::refusal(400, "No cost yet.");
  held_cost.hold = "cost";
  fake().route("GET", "/v1/orgs/o1/leads/l1/cost", held_cost);

  auto answer = std::async(std::launch::async, [&] { return call("lead_profile", {{"id", "l1"}}); });
  ASSERT_TRUE(fake().wait_for_holding(4));
  // The cost fails while the three others are still held: the answer comes without them.
  fake().release("cost");
  auto got = answer.get();
  EXPECT_EQ(got.sentence(), "No cost yet.");
  EXPECT_EQ(fake().count("POST", cards_path), 0u);
  fake().release("page");
  fake().release("lead");
  fake().release("leads");
}

TEST_F(ProfilesTest, refuse_a_signed_out_call_before_sending_anything) {
  start(std::nullopt);
  EXPECT_EQ(call("lead_profile", {{"id", "l1"}}).sentence(), signed_out);
  EXPECT_EQ(call("lead_activities", {{"id", "l1"}}).sentence(), signed_out);
  EXPECT_TRUE(fake().requests().empty());
}

}  // namespace
}  // namespace quorvel::commands
