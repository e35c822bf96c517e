// The sample organisation's server (quorvel_sample_org, which scripts/try starts) asked from outside
// as the application asks it: each list answers what its query keeps, in the server's order and
// pages, and what it says of its settings (the Apify token, the runs' budget) agrees with itself.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/runtime.hpp"
#include "support/async.hpp"
#include "support/process.hpp"
#include "support/socket_listener.hpp"
#include "support/temp_home.hpp"
#include "transport/client.hpp"

namespace quorvel::testing {
namespace {

using json = nlohmann::ordered_json;

const std::string org = "/v1/orgs/o1";

class SampleOrg : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string origin = read_line(sample.stdout_fd(), std::chrono::seconds(20));
    ASSERT_TRUE(origin.starts_with("http://127.0.0.1:")) << origin;
    client.emplace(rt.executor(), origin, [](logs::Level, std::string_view, std::string_view, const json&) {});
  }

  void TearDown() override {
    client.reset();
    sample.close_stdin();
    const auto ended = sample.wait(std::chrono::seconds(20));
    EXPECT_EQ(ended.status, 0);
    // Every request of these tests has an answer.
    EXPECT_EQ(ended.err, "");
  }

  // The answer's body, or its status when it is no answer of 2xx.
  std::variant<json, cloud::ApiErrorKind> get(const std::string& path) {
    auto answer = run_task(rt.executor(), client->send(cloud::Call(cloud::Method::get, path, "sample-token")));
    if (!answer.ok()) return answer.error().kind;
    return json::parse(answer->text);
  }

  TempHome home;
  Child sample{QUORVEL_SAMPLE_ORG, {home.path().string()}};
  runtime::Runtime rt{2};
  std::optional<cloud::Client> client;
};

struct Listing {
  std::string target;             // under the organisation
  std::vector<std::string> kept;  // of each item, its id (issues: its number)
  std::optional<std::string> next;
};

// Each list's items by what names them, and its next page's cursor.
std::pair<std::vector<std::string>, std::optional<std::string>> listed(const json& page) {
  std::vector<std::string> names;
  // A page of proposals carries their activities beside them.
  for (const char* list : {"issues", "publications", "cards", "ideas", "proposals", "activities", "projects"}) {
    if (!page.contains(list)) continue;
    for (const auto& item : page[list]) {
      if (item.contains("number")) names.push_back(std::to_string(item["number"].get<int>()));
      else if (item.contains("activity")) names.push_back(item["activity"]["id"].get<std::string>());
      else names.push_back(item["id"].get<std::string>());
    }
    break;
  }
  std::optional<std::string> next;
  if (page.contains("next") && page["next"].is_string()) next = page["next"].get<std::string>();
  return {names, next};
}

TEST_F(SampleOrg, each_list_keeps_what_its_query_asks_in_the_servers_order_and_pages) {
  // The issues: #7 in progress and #8 to do, both Ann's (u1), of medium priority, both of the project
  // pr1, with no parent or label. By status, then priority, then newest first.
  const std::vector<Listing> listings{
      {"/issues?limit=50", {"8", "7"}, std::nullopt},
      {"/issues?status=backlog&limit=50", {}, std::nullopt},
      {"/issues?status=todo%2Cin-progress%2Cin-review&limit=50", {"8", "7"}, std::nullopt},
      {"/issues?status=in-progress&limit=50", {"7"}, std::nullopt},
      {"/issues?status=done%2Ccanceled&limit=50", {}, std::nullopt},
      {"/issues?status=backlog%2Ctodo%2Cin-progress%2Cin-review&assignee=me&limit=50", {"8", "7"}, std::nullopt},
      {"/issues?assignee=u1&limit=50", {"8", "7"}, std::nullopt},
      {"/issues?assignee=none&limit=50", {}, std::nullopt},
      {"/issues?assignee=u2&limit=50", {}, std::nullopt},
      {"/issues?priority=medium&limit=50", {"8", "7"}, std::nullopt},
      {"/issues?priority=urgent%2Chigh&limit=50", {}, std::nullopt},
      {"/issues?label=l1&limit=50", {}, std::nullopt},
      {"/issues?parent=is7&limit=50", {}, std::nullopt},
      {"/issues?parent=7&limit=50", {}, std::nullopt},
      {"/issues?parent=none&limit=50", {"8", "7"}, std::nullopt},
      {"/issues?project=none&limit=50", {}, std::nullopt},
      {"/issues?project=pr1&limit=50", {"8", "7"}, std::nullopt},
      {"/issues?project=pr2&limit=50", {}, std::nullopt},
      {"/issues?search=FOOTER%20total&limit=50", {"7"}, std::nullopt},
      {"/issues?search=launch%20footer&limit=50", {}, std::nullopt},
      {"/issues?limit=1", {"8"}, "is7"},
      {"/issues?from=is7&limit=1", {"7"}, std::nullopt},
      // The publications: one draft, which goes out at no time.
      {"/publications", {"p1"}, std::nullopt},
      {"/publications?status=draft", {"p1"}, std::nullopt},
      {"/publications?status=scheduled", {}, std::nullopt},
      {"/publications?status=published", {}, std::nullopt},
      {"/publications?status=draft&after=0&before=9000000000000", {}, std::nullopt},
      // The review cards: three of high importance, all waiting.
      {"/review/cards?shelf=waiting&limit=50", {"a1", "a2", "a3"}, std::nullopt},
      {"/review/cards?shelf=waiting&importance=high&limit=2", {"a1", "a2"}, "a3"},
      {"/review/cards?shelf=waiting&importance=medium&limit=50", {}, std::nullopt},
      {"/review/cards?shelf=snoozed&limit=50", {}, std::nullopt},
      {"/review/cards?shelf=archived&limit=50", {}, std::nullopt},
      // The feed of those activities, newest first: a1 Ada's, a2 Bo's, a3 Cy's, all posts.
      {"/feed?limit=50", {"a1", "a2", "a3"}, std::nullopt},
      {"/feed?kind=post&leads=l-cy%2Cl-ada&limit=50", {"a1", "a3"}, std::nullopt},
      {"/feed?kind=comment&limit=50", {}, std::nullopt},
      {"/feed?importance=low&limit=50", {}, std::nullopt},
      {"/feed?from=a2&limit=1", {"a2"}, "a3"},
      // Their proposals, all written.
      {"/proposals?status=written&limit=50", {"p-a1", "p-a2", "p-a3"}, std::nullopt},
      {"/proposals?status=writing&limit=50", {}, std::nullopt},
      {"/proposals?status=failed&limit=50", {}, std::nullopt},
      // The ideas: two in the group New, one in Drafting.
      {"/ideas?group=g1", {"i1", "i2"}, std::nullopt},
      {"/ideas?group=g2", {"i3"}, std::nullopt},
      {"/ideas?search=OSLO", {"i2"}, std::nullopt},
      {"/ideas?tag=t1", {}, std::nullopt},
      // The projects: pr1 "Website relaunch" in progress, pr2 "Brand guidelines" completed. By status,
      // then name, whatever order the query names the statuses in.
      {"/projects?limit=50", {"pr1", "pr2"}, std::nullopt},
      {"/projects?status=completed&limit=50", {"pr2"}, std::nullopt},
      {"/projects?status=in-progress&limit=50", {"pr1"}, std::nullopt},
      {"/projects?status=backlog%2Cplanned%2Ccanceled&limit=50", {}, std::nullopt},
      {"/projects?status=completed%2Cin-progress&limit=50", {"pr1", "pr2"}, std::nullopt},
      {"/projects?limit=1", {"pr1"}, "pr2"},
      {"/projects?from=pr2&limit=1", {"pr2"}, std::nullopt},
      // Each lead's own activities, the latest first.
      {"/leads/l-ada/activities?limit=20", {"a1"}, std::nullopt},
      {"/leads/l-cy/activities?limit=20", {"a3"}, std::nullopt},
      {"/leads/l-cy/activities?from=a1&limit=20", {}, std::nullopt},
  };
  for (const auto& listing : listings) {
    auto answer = get(org + listing.target);
    ASSERT_TRUE(std::holds_alternative<json>(answer)) << listing.target;
    const auto [kept, next] = listed(std::get<json>(answer));
    EXPECT_EQ(kept, listing.kept) << listing.target;
    EXPECT_EQ(next, listing.next) << listing.target;
  }
  auto counted = get(org + "/feed/counts?leads=l-bo");
  ASSERT_TRUE(std::holds_alternative<json>(counted));
  EXPECT_EQ(std::get<json>(counted), json::parse(R"({"high":1,"medium":0,"low":0})"));
  // The cards of the activities named, in their order; an unknown one has none.
  auto cards = run_task(rt.executor(), client->send(cloud::Call(cloud::Method::post, org + "/activities/cards", "sample-token")
                                                        .with_body(json{{"ids", {"a3", "a9", "a1"}}})));
  ASSERT_TRUE(cards.ok());
  EXPECT_EQ(listed(json::parse(cards->text)).first, (std::vector<std::string>{"a3", "a1"}));
  // One issue by its id or its number.
  for (const char* key : {"is7", "7"}) {
    auto answer = get(org + "/issues/" + key);
    ASSERT_TRUE(std::holds_alternative<json>(answer)) << key;
    EXPECT_EQ(std::get<json>(answer)["number"], 7) << key;
  }
  // A status no project can have is refused, as the server refuses it.
  const auto refused = get(org + "/projects?status=done&limit=50");
  ASSERT_TRUE(std::holds_alternative<cloud::ApiErrorKind>(refused));
  EXPECT_EQ(std::get<cloud::ApiErrorKind>(refused), cloud::ApiErrorKind::said);
  // The insights of the period asked for.
  auto insights = get(org + "/insights?after=1000&before=2000");
  ASSERT_TRUE(std::holds_alternative<json>(insights));
  EXPECT_EQ(std::get<json>(insights)["after"], 1000);
  EXPECT_EQ(std::get<json>(insights)["before"], 2000);
}

TEST_F(SampleOrg, says_of_its_settings_what_its_other_answers_hold) {
  auto settings = get(org + "/settings");
  ASSERT_TRUE(std::holds_alternative<json>(settings));
  const auto& org_settings = std::get<json>(settings);
  auto token = get(org + "/secrets/apify-token");
  // The hint shows a token exactly when the token can be read.
  EXPECT_EQ(org_settings["secrets"]["apifyToken"].is_null(), std::holds_alternative<cloud::ApiErrorKind>(token))
      << org_settings.dump();
  // Automatic runs need a token: without one each would be refused for want of it.
  if (std::holds_alternative<cloud::ApiErrorKind>(token)) {
    EXPECT_TRUE(org_settings["autoRunSince"].is_null());
  }
  // The budget the analytics windows measure runs against is the settings' own.
  for (const char* window : {"/analytics/usage?since=0", "/analytics/coverage?since=0"}) {
    auto facts = get(org + window);
    ASSERT_TRUE(std::holds_alternative<json>(facts)) << window;
    EXPECT_EQ(std::get<json>(facts)["runBudgetCents"], org_settings["runBudgetCents"]) << window;
  }
}

}  // namespace
}  // namespace quorvel::testing
