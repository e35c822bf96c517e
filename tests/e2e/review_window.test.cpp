// The real executable's window, driven by WebDriver: the page's bridge reads the review's waiting
// shelf and settles a card. Only the API server is a fake.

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

// The activity as the API's JSON, written out by hand. The id also ends the url, so "a1" and "a2"
// give two distinct records. It serves both the listed cards and, with more fields set on it, the
// answer to settling.
json activity(const std::string& id) {
  return {{"id", id},
          {"leadId", "l1"},
          {"leadName", "Ada"},
          {"leadUrl", "https://www.linkedin.com/in/ada"},
          {"kind", "post"},
          {"url", "https://www.linkedin.com/feed/update/urn:li:activity:" + id},
          {"text", "We are hiring."},
          {"media", {{"images", json::array()}}},
          {"importance", "high"},
          {"tags", json::array()},
          {"createdAt", 1700000000000}};
}

json card(const std::string& id) {
  // There is no "proposal" key here, and the test counts on that when it expects null for it. Each
  // list is an explicit json::array(), because empty braces would make a JSON null.
  return {{"activity", activity(id)}, {"schedules", json::array()}, {"engagements", json::array()}, {"responses", json::array()}};
}

TEST(ReviewWindow, the_page_reads_the_waiting_shelf_and_settles_a_card_through_its_bridge) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  FakeApi fake;
  // "next" names a third card that is not in the page of two, so the test can tell that the cursor
  // is passed on.
  fake.route("GET", "/v1/orgs/o1/review/cards", Reply::json(200, json{{"cards", {card("a1"), card("a2")}}, {"next", "a3"}}.dump()));
  // This answer is flat: settledAt and the three lists sit beside the activity's own fields, while
  // a listed card nests them under "activity".
  json settled = activity("a1");
  settled["settledAt"] = 1700000001000;
  settled["schedules"] = json::array();
  settled["engagements"] = json::array();
  settled["responses"] = json::array();
  fake.route("POST", "/v1/orgs/o1/activities/a1/settle", Reply::json(200, settled.dump()));
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-4", .org = "o1"});

  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, home.env(), shots / "review-window.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);

  auto listed = bridge_call(page, "review", {{"importance", "high"}});
  ASSERT_EQ(listed["ok"], true) << listed.dump();
  // The bridge hands the body over as text, so it is parsed a second time.
  auto shelf = json::parse(listed["body"].get<std::string>());
  ASSERT_EQ(shelf["activities"].size(), 2u);
  EXPECT_EQ(shelf["activities"][0]["activity"]["id"], "a1");
  EXPECT_EQ(shelf["activities"][0]["proposal"], nullptr);
  EXPECT_EQ(shelf["next"], "a3");
  auto requests = fake.requests();
  auto get = std::ranges::find_if(requests, [](const Recorded& r) { return r.method == "GET" && r.target.starts_with("/v1/orgs/o1/review/cards"); });
  ASSERT_NE(get, requests.end());
  // The call gave only the importance; the shelf and the limit of 20 are added on the way to the
  // server.
  EXPECT_EQ(get->target, "/v1/orgs/o1/review/cards?shelf=waiting&importance=high&limit=20");
  EXPECT_EQ(get->header("authorization"), "Bearer tok-4");

  auto settle = bridge_call(page, "settle_activity", {{"activityId", "a1"}});
  ASSERT_EQ(settle["ok"], true) << settle.dump();
  auto refreshed = json::parse(settle["body"].get<std::string>());
  // The flat answer comes back in the shape of a card, with the activity nested and the lists
  // beside it.
  EXPECT_EQ(refreshed["activity"]["id"], "a1");
  EXPECT_EQ(refreshed["activity"]["settledAt"], 1700000001000);
  EXPECT_EQ(refreshed["engagements"], json::array());

  auto refused = bridge_call(page, "review", {{"importance", "urgent"}});
  EXPECT_EQ(refused["ok"], false);
  // The refusal's body is itself a JSON string, hence the opening quote in the expected text. Only
  // the start is compared, leaving the wording after the colon free.
  EXPECT_TRUE(refused["body"].get<std::string>().starts_with(R"("invalid args `importance` for command `review`: )"))
      << refused.dump();

  // The screenshot waits until the program's window is shown on the display.
  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "review-window.png"));
}

}  // namespace
}  // namespace quorvel::testing
