#include "commands/leads.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/app_harness.hpp"
#include "support/fake_api.hpp"

namespace quorvel::commands {
namespace {

using json = nlohmann::ordered_json;
using testing::Reply;

constexpr auto signed_out = "You're signed out. Sign in again.";

std::vector<std::string> refs(std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back("l" + std::to_string(i));
  return out;
}

// The leads of a request's body.
std::vector<std::string> sent_leads(const testing::Recorded& r) {
  return json::parse(r.body).at("leads").get<std::vector<std::string>>();
}

class LeadsTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  void start(std::optional<std::string> session = R"({"token":"t","org":"o1"})") {
    also_serve(register_leads_commands);
    AppHarness::start(std::move(session));
  }
};

// The three list changes differ only in their action word.
struct Change {
  const char* command;
  const char* path;
};
constexpr Change changes[] = {{"archive_leads", "/v1/orgs/o1/leads/archive"},
                              {"unarchive_leads", "/v1/orgs/o1/leads/unarchive"},
                              {"remove_leads", "/v1/orgs/o1/leads/remove"}};
constexpr auto leads_and_activities = R"(["leads","activities"])";

TEST_F(LeadsTest, sends_list_changes_in_chunks_of_500_and_sums_every_member_of_the_answers) {
  start();
  for (const auto& c : changes) {
    fake().forget_requests();
    fake().route("POST", c.path,
                 {Reply::json(200, R"({"changed":2,"skipped":3})"), Reply::json(200, R"({})"),
                  Reply::json(201, R"({"changed":7})")});
    auto answer = call(c.command, {{"ids", refs(1200)}});
    ASSERT_TRUE(answer.ok) << c.command << ": " << answer.sentence();
    EXPECT_EQ(answer.value, 12) << c.command;
    auto requests = fake().requests();
    ASSERT_EQ(requests.size(), 3u) << c.command;
    auto all = refs(1200);
    EXPECT_EQ(sent_leads(requests[0]), std::vector(all.begin(), all.begin() + 500));
    EXPECT_EQ(sent_leads(requests[1]), std::vector(all.begin() + 500, all.begin() + 1000));
    EXPECT_EQ(sent_leads(requests[2]), std::vector(all.begin() + 1000, all.end()));
    const json last = {{"leads", std::vector(all.begin() + 1000, all.end())}};
    EXPECT_EQ(requests[2].body, last.dump());
  }
  EXPECT_EQ(announced(), std::vector<std::string>(3, leads_and_activities));
}

TEST_F(LeadsTest, an_empty_change_sends_nothing_and_still_announces) {
  start();
  for (const auto& c : changes) {
    auto answer = call(c.command, {{"ids", json::array()}});
    ASSERT_TRUE(answer.ok) << answer.sentence();
    EXPECT_EQ(answer.value, 0);
  }
  auto assigned = call("assign_leads", {{"ids", json::array()}, {"owner", "u2"}});
  ASSERT_TRUE(assigned.ok) << assigned.sentence();
  EXPECT_EQ(assigned.value, 0);
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_EQ(announced(), (std::vector<std::string>{leads_and_activities, leads_and_activities,
                                                   leads_and_activities, R"(["leads"])"}));
}

TEST_F(LeadsTest, refuses_a_count_answer_that_is_not_whole_numbers) {
  start();
  for (auto body : {R"({"changed":"1"})", R"({"changed":-1})", R"({"changed":1.5})", R"([1])"}) {
    fake().route("POST", "/v1/orgs/o1/leads/archive", Reply::json(200, body));
    auto answer = call("archive_leads", {{"ids", {"a"}}});
    EXPECT_FALSE(answer.ok) << body;
    EXPECT_EQ(answer.sentence(), "the server answered 200 OK in an unexpected shape") << body;
  }
  EXPECT_EQ(announced(), std::vector<std::string>{});
}

TEST_F(LeadsTest, a_later_chunk_failing_answers_its_sentence_after_announcing_what_earlier_chunks_changed) {
  start();
  fake().route("POST", "/v1/orgs/o1/leads/remove",
               {Reply::json(200, R"({"removed":500})"), Reply::refusal(400, "too many at once"),
                Reply::json(200, R"({"removed":1})")});
  auto answer = call("remove_leads", {{"ids", refs(1001)}});
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.sentence(), "too many at once");
  EXPECT_EQ(fake().requests().size(), 2u);  // the third chunk is not sent
  EXPECT_EQ(announced(), std::vector<std::string>{leads_and_activities});

  // A first chunk failing changed nothing, and nothing is announced.
  fake().forget_requests();
  fake().route("PUT", "/v1/orgs/o1/leads/owner", Reply::refusal(403, "Only admins can assign leads."));
  auto assigned = call("assign_leads", {{"ids", refs(600)}, {"owner", "u2"}});
  EXPECT_EQ(assigned.sentence(), "Only admins can assign leads.");
  EXPECT_EQ(fake().requests().size(), 1u);
  EXPECT_EQ(announced(), std::vector<std::string>{leads_and_activities});
}

TEST_F(LeadsTest, assigns_in_chunks_with_the_owner_and_sums_what_changed_hands) {
  start();
  fake().route("PUT", "/v1/orgs/o1/leads/owner",
               {Reply::json(200, R"({"assigned":500,"other":"x"})"), Reply::json(200, R"({"assigned":1})")});
  auto answer = call("assign_leads", {{"ids", refs(501)}, {"owner", "u 2"}});
  ASSERT_TRUE(answer.ok) << answer.sentence();
  EXPECT_EQ(answer.value, 501);
  auto requests = fake().requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].body, R"({"leads":["l500"],"owner":"u 2"})");
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["leads"])"});

  fake().route("PUT", "/v1/orgs/o1/leads/owner", Reply::json(200, R"({"moved":1})"));
  EXPECT_EQ(call("assign_leads", {{"ids", {"a"}}, {"owner", "u2"}}).sentence(),
            "the server answered 200 OK in an unexpected shape");
}

TEST_F(LeadsTest, removing_one_lead_is_true_only_for_a_count_of_one) {
  start();
  struct Case {
    const char* body;
    bool removed;
  };
  for (auto [body, removed] : {Case{R"({"removed":1})", true}, Case{R"({"removed":0})", false},
                               Case{R"({"removed":1,"again":1})", false}}) {
    fake().forget_requests();
    fake().route("POST", "/v1/orgs/o1/leads/remove", Reply::json(200, body));
    auto answer = call("remove_lead", {{"id", "https://www.linkedin.com/in/x/"}});
    ASSERT_TRUE(answer.ok) << answer.sentence();
    EXPECT_EQ(answer.value, removed) << body;
    EXPECT_EQ(fake().requests().at(0).body, R"({"leads":["https://www.linkedin.com/in/x/"]})");
  }
}

TEST_F(LeadsTest, signed_out_changes_send_nothing_and_announce_nothing) {
  start(std::nullopt);
  for (const auto& c : changes) EXPECT_EQ(call(c.command, {{"ids", json::array()}}).sentence(), signed_out);
  EXPECT_EQ(call("remove_lead", {{"id", "a"}}).sentence(), signed_out);
  EXPECT_EQ(call("assign_leads", {{"ids", json::array()}, {"owner", "u2"}}).sentence(), signed_out);
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_EQ(announced(), std::vector<std::string>{});
}

}  // namespace
}  // namespace quorvel::commands
