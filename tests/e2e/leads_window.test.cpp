// The real executable's window, driven by WebDriver: the page's bridge adds pasted profiles and lists
// the lead list. Only the API server is a fake.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "support/fake_api.hpp"
#include "support/process.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"
#include "support/webdriver.hpp"
#include "support/x11_probe.hpp"

namespace quorvel::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// Of the two leads only this one has Oslo in it, and only in its location, so the search below can
// match it by nothing else.
const std::string ada =
    R"({"id":"l1","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/ada","name":"Ada","pictureUrl":null,)"
    R"("headline":"CTO","location":"Oslo","createdAt":1,"removedAt":null,"archivedAt":null,"tagIds":[],)"
    R"("companyTagIds":[],"stage":null})";
// Second in the server's answers but the only lead among the run candidates, which is what tells
// the run order from the server's.
const std::string bo =
    R"({"id":"l2","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/bo","name":"Bo","pictureUrl":null,)"
    R"("headline":"Payments","location":"Cairo","createdAt":2,"removedAt":null,"archivedAt":null,"tagIds":[],)"
    R"("companyTagIds":[],"stage":"warm"})";

TEST(LeadsWindow, the_page_adds_pasted_profiles_and_lists_the_leads_through_its_bridge) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  FakeApi fake;
  fake.route("POST", "/v1/orgs/o1/leads",
             Reply::json(200, R"({"leads":[)" + ada + "," + bo + R"(],"rejected":["not a profile"],"blacklisted":[]})"));
  fake.route("GET", "/v1/orgs/o1/leads/all", Reply::json(200, R"({"leads":[)" + ada + "," + bo + "]}"));
  // Ada is left out of the candidates on purpose of the count below: a lead that is no candidate
  // is still listed, after those that are.
  fake.route("GET", "/v1/orgs/o1/runs/candidates",
             Reply::json(200, R"({"leads":[{"leadId":"l2","lookedUp":false,"high":0,"medium":0,"tags":[]}]})"));
  fake.route("GET", "/v1/orgs/o1/tags", Reply::json(200, R"({"tags":[]})"));
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-3", .org = "o1"});

  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, home.env(), shots / "leads-window.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);

  // The pasted text mixes a comma and a line break as separators, and an address with and without
  // its scheme.
  auto added = bridge_call(page, "add_leads", {{"text", "linkedin.com/in/ada, https://www.linkedin.com/in/bo\nnot a profile"}});
  ASSERT_EQ(added["ok"], true) << added.dump();
  // The bridge's answer wraps the command's own as a string, so the body is parsed a second time.
  auto answer = json::parse(added["body"].get<std::string>());
  EXPECT_EQ(answer["leads"].size(), 2u);
  EXPECT_EQ(answer["rejected"], json::array({"not a profile"}));
  // The server's "blacklisted" list reaches the page under the name "blocked".
  EXPECT_EQ(answer["blocked"], json::array());
  // Kept in a local because the iterator found next points into it.
  auto requests = fake.requests();
  auto post = std::ranges::find_if(requests, [](const Recorded& r) { return r.method == "POST" && r.target == "/v1/orgs/o1/leads"; });
  // Stops the test here, since the next check dereferences the iterator.
  ASSERT_NE(post, requests.end());
  // The token the home was signed in with.
  EXPECT_EQ(post->header("authorization"), "Bearer tok-3");

  // The run order puts the candidate first; the added order is the server's.
  auto listed = bridge_call(page, "list_leads", {{"query", {{"order", "run"}}}});
  ASSERT_EQ(listed["ok"], true) << listed.dump();
  auto run_page = json::parse(listed["body"].get<std::string>());
  ASSERT_EQ(run_page["leads"].size(), 2u);
  EXPECT_EQ(run_page["leads"][0]["id"], "l2");
  // Counts both leads, though only one is a candidate.
  EXPECT_EQ(run_page["total"], 2);
  EXPECT_EQ(run_page["next"], nullptr);
  // Lower case on purpose: the location is written "Oslo", so the match must ignore case.
  auto searched = bridge_call(page, "list_leads", {{"query", {{"search", "oslo"}}}});
  auto found = json::parse(searched["body"].get<std::string>());
  ASSERT_EQ(found["leads"].size(), 1u) << searched.dump();
  EXPECT_EQ(found["leads"][0]["name"], "Ada");

  // The query has no such key, and the command must refuse it instead of ignoring it.
  auto refused = bridge_call(page, "list_leads", {{"query", {{"colour", "red"}}}});
  EXPECT_EQ(refused["ok"], false);
  // A refusal's body is plain text, not JSON, so it is compared unparsed, and only up to where the
  // reason begins.
  EXPECT_TRUE(refused["body"].get<std::string>().starts_with(R"("invalid args `query` for command `list_leads`: )"))
      << refused.dump();

  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "leads-window.png"));
}

}  // namespace
}  // namespace quorvel::testing
