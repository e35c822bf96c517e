// The real executable's window, driven by WebDriver: the page's bridge reads a lead's activities and
// its profile. Only the API server is a fake.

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

// Sets up one lead, l1, with a post and a comment, behind a fake API server while the real window
// runs. The test calls two commands through the page's bridge and checks both ends: the JSON the
// page gets back, and the path, query and token of the request the server recorded. What is
// expected of the profile follows from these records, so the two must change together.
json activity(const std::string& id, const std::string& kind) {
  // Both activities are of medium importance, which the profile's count of 2 rests on. The empty
  // lists are spelled json::array() because a bare {} would become null.
  return {{"id", id},
          {"leadId", "l1"},
          {"leadUrl", "https://www.linkedin.com/in/ada"},
          {"kind", kind},
          {"url", "https://www.linkedin.com/feed/update/urn:li:activity:" + id},
          {"media", {{"images", json::array()}}},
          {"importance", "medium"},
          {"tags", json::array()},
          {"createdAt", 1700000000000}};
}

json card(const json& activity) {
  return {{"activity", activity}, {"schedules", json::array()}, {"engagements", json::array()}, {"responses", json::array()}};
}

json lead() { return {{"id", "l1"}, {"ownerId", "u1"}, {"linkedinUrl", "https://www.linkedin.com/in/ada"}, {"createdAt", 1}}; }

TEST(ProfileWindow, the_page_reads_a_leads_activities_and_profile_through_its_bridge) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  FakeApi fake;
  const json a1 = activity("a1", "post"), a2 = activity("a2", "comment");
  // Routed without a query, so this one answer serves both reads below, with limit=20 and with
  // limit=100.
  fake.route("GET", "/v1/orgs/o1/leads/l1/activities",
             Reply::json(200, json{{"activities", {a1, a2}}, {"next", nullptr}}.dump()));
  fake.route("POST", "/v1/orgs/o1/activities/cards", Reply::json(200, json{{"cards", {card(a1), card(a2)}}}.dump()));
  fake.route("GET", "/v1/orgs/o1/leads/l1", Reply::json(200, lead().dump()));
  fake.route("GET", "/v1/orgs/o1/leads/l1/cost", Reply::json(200, R"({"usd":0.25,"checks":2})"));
  fake.route("GET", "/v1/orgs/o1/leads/all", Reply::json(200, json{{"leads", {lead()}}}.dump()));
  // The only candidate has no high activity and one medium, hence place 1 and band medium below.
  // The profile's importance of 2 cannot come from this 1: it counts the two activities.
  fake.route("GET", "/v1/orgs/o1/runs/candidates",
             Reply::json(200, R"({"leads":[{"leadId":"l1","lookedUp":true,"high":0,"medium":1,"tags":[]}]})"));
  fake.route("GET", "/v1/orgs/o1/tags", Reply::json(200, R"({"tags":[]})"));
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-5", .org = "o1"});

  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, home.env(), shots / "profile-window.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);

  auto listed = bridge_call(page, "lead_activities", {{"id", "l1"}});
  ASSERT_EQ(listed["ok"], true) << listed.dump();
  auto cards = json::parse(listed["body"].get<std::string>());
  ASSERT_EQ(cards["activities"].size(), 2u);
  EXPECT_EQ(cards["activities"][1]["activity"]["id"], "a2");
  EXPECT_EQ(cards["next"], nullptr);
  // Kept in a variable because find_if returns an iterator into it, and taken before lead_profile
  // reads the same path with another limit.
  auto requests = fake.requests();
  auto get = std::ranges::find_if(requests, [](const Recorded& r) { return r.target.starts_with("/v1/orgs/o1/leads/l1/activities"); });
  ASSERT_NE(get, requests.end());
  EXPECT_EQ(get->target, "/v1/orgs/o1/leads/l1/activities?limit=20");
  EXPECT_EQ(get->header("authorization"), "Bearer tok-5");

  auto profiled = bridge_call(page, "lead_profile", {{"id", "l1"}});
  ASSERT_EQ(profiled["ok"], true) << profiled.dump();
  auto profile = json::parse(profiled["body"].get<std::string>());
  EXPECT_EQ(profile["lead"]["id"], "l1");
  EXPECT_EQ(profile["standing"]["place"], 1);
  EXPECT_EQ(profile["standing"]["band"], "medium");
  EXPECT_EQ(profile["summary"]["posts"], 1);
  EXPECT_EQ(profile["summary"]["comments"], 1);
  EXPECT_EQ(profile["importance"]["medium"], 2);
  EXPECT_EQ(profile["cost"], (json{{"usd", 0.25}, {"checks", 2}}));
  // The query is part of what is counted, so the earlier limit=20 read stays out.
  EXPECT_EQ(fake.count("GET", "/v1/orgs/o1/leads/l1/activities?limit=100"), 1u);

  // Called without an id, the command must still answer, with ok false.
  auto refused = bridge_call(page, "lead_profile", json::object());
  EXPECT_EQ(refused["ok"], false);

  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "profile-window.png"));
}

}  // namespace
}  // namespace quorvel::testing
