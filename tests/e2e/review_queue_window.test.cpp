// The real executable's window, driven by WebDriver: Leads › Activities lists the review's three
// cards, j chooses the second, its reactions drawn as icons, and "Schedule" sends its engagement, the
// card staying until the list is read again. Only the API server is a fake.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "support/fake_api.hpp"
#include "support/process.hpp"
#include "support/status_server.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"
#include "support/webdriver.hpp"
#include "support/x11_probe.hpp"

namespace quorvel::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* cards_path = "/v1/orgs/o1/review/cards";

json card(const std::string& id, const std::string& lead, const std::string& text) {
  const json activity = {{"id", id},
                         {"leadId", "l-" + id},
                         {"leadName", lead},
                         {"leadUrl", "https://www.linkedin.com/in/" + id},
                         {"kind", "post"},
                         {"url", "https://www.linkedin.com/feed/update/urn:li:activity:" + id},
                         {"text", text},
                         {"media", {{"images", json::array()}}},
                         {"importance", "high"},
                         {"tags", json::array()},
                         {"createdAt", 1700000000000},
                         {"proposalId", "p-" + id},
                         {"proposalStatus", "written"}};
  const json proposal = {{"id", "p-" + id},
                         {"activityId", id},
                         {"kind", "comment"},
                         {"status", "written"},
                         {"choices", {{{"id", "c-" + id}, {"position", 1}, {"text", "Congratulations, " + lead + "!"},
                                       {"reason", "Warm."}, {"pick", true}}}},
                         {"suggestion", {{"reaction", "celebrate"}, {"action", "comment"}, {"reason", "A milestone."}}},
                         {"createdAt", 1700000000000},
                         {"updatedAt", 1700000000001}};
  return {{"activity", activity}, {"proposal", proposal}, {"schedules", json::array()},
          {"engagements", json::array()}, {"responses", json::array()}};
}

TEST(ReviewQueueWindow, j_chooses_the_second_card_and_schedule_sends_its_engagement_keeping_the_card) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  FakeApi fake;
  route_status(fake, "o1");
  const json cards = {card("a1", "Ada Byron", "We are hiring."), card("a2", "Bo Ek", "Our new office opened today."),
                      card("a3", "Cy Ng", "Ten years at the company.")};
  fake.route("GET", cards_path, Reply::json(200, json{{"cards", cards}, {"next", nullptr}}.dump()));
  fake.route("POST", "/v1/orgs/o1/activities/a2/schedules", Reply::json(201, R"([{"id":"s1"}])"));
  // After scheduling, the command answers the card as the server holds it now.
  fake.route("POST", "/v1/orgs/o1/activities/cards", Reply::json(200, json{{"cards", {cards[1]}}}.dump()));
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-q", .org = "o1"});

  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, home.env(), shots / "review-queue-window.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);

  const auto activities = page.wait_for("//nav[@aria-label='Sidebar']//button[starts-with(normalize-space(), 'Activities')]", 30s);
  page.click(activities);
  page.wait_for("//*[@role='listbox' and @aria-label='To review']//*[@role='option'][3]", 30s);
  const auto text = page.page_text();
  for (const char* shown : {"Ada Byron", "Bo Ek", "Cy Ng"}) EXPECT_NE(text.find(shown), std::string::npos) << text;
  page.wait_for("//*[@role='option' and @aria-selected='true' and @data-id='a1']");

  // Keys go to the page from any element that is not a text field: here the sidebar's button.
  page.type(activities, "j");
  page.wait_for("//*[@role='option' and @aria-selected='true' and @data-id='a2']", 10s);
  page.wait_for("//*[@role='textbox' and @aria-label='Your comment']", 10s);
  // The six reactions are drawn with the page's icons: a desktop without an emoji font shows them all.
  page.wait_for("//*[@role='group' and @aria-label='Reaction']//button[@aria-label='Reacts with Celebrate']", 10s);
  page.painted();
  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "review-queue-reactions-window.png"));
  EXPECT_EQ(page.script("return [...document.querySelectorAll('[role=group][aria-label=Reaction] button')].map((b) => b.querySelectorAll('svg').length);"),
            json::array({1, 1, 1, 1, 1, 1}));

  const auto reads = [&] {
    return std::ranges::count_if(fake.requests(), [](const Recorded& r) { return r.method == "GET" && r.target.starts_with(std::string(cards_path) + "?"); });
  };
  const auto reads_before = reads();
  EXPECT_GE(reads_before, 1);
  page.click(page.wait_for(WebDriver::button("Schedule")));
  const std::string scheduled = "/v1/orgs/o1/activities/a2/schedules";
  ASSERT_TRUE(eventually([&] { return fake.count("POST", scheduled) == 1; }, 10s));
  auto requests = fake.requests();
  auto sent = std::ranges::find_if(requests, [&](const Recorded& r) { return r.method == "POST" && r.target == scheduled; });
  ASSERT_NE(sent, requests.end());
  EXPECT_EQ(json::parse(sent->body), (json{{"reaction", "celebrate"}, {"repost", false}, {"comment", "Congratulations, Bo Ek!"}}));
  EXPECT_EQ(sent->header("authorization"), "Bearer tok-q");

  // The list is read again and the card is still in it: the server keeps it until it is settled.
  ASSERT_TRUE(eventually([&] { return reads() > reads_before; }, 10s));
  page.wait_for("//*[@role='option' and @aria-selected='true' and @data-id='a2']", 10s);
  EXPECT_EQ(failure_toasts(page), std::vector<std::string>{});

  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "review-queue-window.png"));
}

}  // namespace
}  // namespace quorvel::testing
