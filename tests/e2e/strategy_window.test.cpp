// The real executable's window, driven by WebDriver: a page script checks a text against the brief
// and saves the member's draft through the bridge. Only the API server is a fake.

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

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// Waits, as the strategy commands do, for their registration.
TEST(StrategyWindow, the_page_checks_a_text_and_saves_the_members_draft_through_its_bridge) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  FakeApi fake;
  // The avoided word "synergy" served here is what the text check further down has to find.
  fake.route("GET", "/v1/orgs/o1/strategy",
             Reply::json(200, R"({"strategy":{"style":{"avoid":["synergy"]}},"version":null})"));
  fake.route("GET", "/v1/orgs/o1/me/strategy", Reply::json(200, R"({"strategy":{},"version":null})"));
  // The reply is fixed whatever the body sent, so the draft read back shows only that the answer
  // reaches the page; what was sent is checked on the recorded request.
  fake.route("PUT", "/v1/orgs/o1/me/strategy/draft",
             Reply::json(200, R"({"strategy":{"role":"CFO"},"basedOn":null,"updatedBy":"u1","updatedAt":1792000000000})"));
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-7", .org = "o1"});

  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, home.env(), shots / "strategy-window.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);

  auto checked = bridge_call(page, "check_text", {{"text", "Real synergy, at last."}, {"task", "member-post"}});
  ASSERT_EQ(checked["ok"], true) << checked.dump();
  // The bridge hands the body over as a string holding JSON, hence a second parse.
  auto findings = json::parse(checked["body"].get<std::string>());
  ASSERT_EQ(findings.size(), 1u) << findings.dump();
  EXPECT_EQ(findings[0]["kind"], "avoided-word");
  // Offsets count from 0 and the end is exclusive: "Real " takes 0 to 4, the seven letters of
  // "synergy" 5 to 11, so the span is 5 to 12.
  EXPECT_EQ(findings[0]["span"], (json{{"from", 5}, {"to", 12}}));

  auto saved = bridge_call(page, "save_own_strategy_draft", {{"strategy", {{"role", "CFO"}}}});
  ASSERT_EQ(saved["ok"], true) << saved.dump();
  auto draft = json::parse(saved["body"].get<std::string>());
  EXPECT_EQ(draft["strategy"]["role"], "CFO");
  EXPECT_EQ(draft["basedOn"], nullptr);
  EXPECT_EQ(draft["updatedAt"], 1792000000000);

  // A local copy, which has to outlive the iterator found in it.
  auto requests = fake.requests();
  auto put = std::ranges::find_if(requests, [](const Recorded& r) {
    return r.method == "PUT" && r.target == "/v1/orgs/o1/me/strategy/draft";
  });
  // Fatal, since the iterator is dereferenced next.
  ASSERT_NE(put, requests.end());
  EXPECT_EQ(put->header("authorization"), "Bearer tok-7");
  std::vector<std::string> keys;
  const auto sent = json::parse(put->body);
  // The ordered JSON type keeps the keys as the body has them; plain nlohmann::json would sort
  // them by name and the comparison below would fail.
  for (const auto& [key, value] : sent.items()) keys.push_back(key);
  // The page gave only a role, yet the request carries all ten fields, in this order.
  EXPECT_EQ(keys, (std::vector<std::string>{"role", "expertise", "facts", "goals", "orgPillars", "pillars", "voice",
                                            "style", "examples", "instructions"}));
  EXPECT_EQ(sent["role"], "CFO");

  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "strategy-window.png"));
}

}  // namespace
}  // namespace quorvel::testing
