// The real executable's window, driven by WebDriver through the sidebar like a member: Settings › Org
// shows the fake server's members and stage rule, previews a changed window and saves it, then
// Settings › App shows the version line and, in a build without the extension, no download for it.
// Only the API server is a fake.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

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

std::string rule_of(int window_days) {
  return R"({"warm":{"windowDays":)" + std::to_string(window_days) +
         R"(,"signals":2,"comments":3},"cold":{"comments":5,"silenceDays":45},"inviteDays":30})";
}

std::string org_settings(int window_days) {
  return R"({"runBudgetCents":250,"postsPerLead":2,"collectComments":true,"autoRunSince":null,)"
         R"("importance":{"high":null,"medium":null,"low":null},"defaultOwnerId":null,"mockZezarir":false,)"
         R"("stageRule":)" +
         rule_of(window_days) + R"(,"secrets":{}})";
}

TEST(SettingsPagesWindow, previews_and_saves_the_stage_window_on_the_org_page_then_shows_the_version) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  FakeApi fake;
  fake.route("GET", "/v1/me", Reply::json(200, R"({"id":"u1","email":"ann@example.com","name":"Ann Lee","pictureAt":null})"));
  fake.route("GET", "/v1/orgs", Reply::json(200, R"({"orgs":[{"id":"o1","name":"Northwind Studio","role":"admin"}]})"));
  fake.route("GET", "/v1/orgs/o1/members",
             Reply::json(200, R"({"members":[{"userId":"u1","email":"ann@example.com","name":"Ann Lee","pictureAt":null,)"
                              R"("role":"admin","createdAt":1767000000000},{"userId":"u2","email":"bo@example.com",)"
                              R"("name":"Bo Diaz","pictureAt":null,"role":"member","createdAt":1767000000000}]})"));
  fake.route("GET", "/v1/orgs/o1/invitations", Reply::json(200, R"({"invitations":[]})"));
  // Read by the settings frame and its first page, Account, on the way to Org.
  fake.route("GET", "/v1/sessions", Reply::json(200, R"({"sessions":[]})"));
  fake.route("GET", "/v1/orgs/o1/knowledge", Reply::json(200, R"({"files":[],"links":[]})"));
  StatusAnswers status;
  status.org_settings = org_settings(30);
  route_status(fake, "o1", status);
  fake.route("POST", "/v1/orgs/o1/stages/preview",
             Reply::json(200, R"({"counts":[{"stage":"warm","saved":4,"proposed":9},{"stage":"cold","saved":6,"proposed":1}]})"));
  fake.route("PUT", "/v1/orgs/o1/settings", Reply::json(200, org_settings(45)));
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-o", .org = "o1"});

  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, home.env(), shots / "settings-pages-window.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);
  // The counts move the sidebar's rows as they arrive: a press before them could land on another row.
  std::string sidebar;
  ASSERT_TRUE(sidebar_shows_the_status(page, sidebar)) << sidebar;

  ASSERT_TRUE(choose_in_sidebar(page, "Settings", "//h1[normalize-space(.)='Account']"));
  page.painted();
  ASSERT_TRUE(choose_in_sidebar(page, "Org", "//h1[normalize-space(.)='Org']"));
  page.wait_for("//div[starts-with(normalize-space(.),'bo@example.com · Joined')]");

  const auto window = page.wait_for("//input[@aria-label='Window']");
  ASSERT_TRUE(eventually([&] { return page.script("return document.querySelector(\"input[aria-label='Window']\").value;") == "30"; }, 10s));
  // Focus puts the caret after "30": two backspaces, then the new number.
  page.type(window, "\xEE\x80\x83\xEE\x80\x83" "45");
  page.wait_for("//ul[@aria-label='Stages that would change']/li[starts-with(normalize-space(.),'Warm')]");
  // The list may first show for the half-typed "4": the preview for 45 comes last.
  const auto previewed = [&] {
    const auto previews = requests_to(fake, "POST", "/v1/orgs/o1/stages/preview");
    return previews.empty() ? std::string() : previews.back().body;
  };
  EXPECT_TRUE(eventually([&] { return previewed() == R"({"stageRule":)" + rule_of(45) + "}"; }, 30s)) << previewed();

  // From the save on, the server holds the new rule.
  fake.route("GET", "/v1/orgs/o1/settings", Reply::json(200, org_settings(45)));
  page.click(page.wait_for("//button[normalize-space(.)='Save' and not(@disabled)]"));
  ASSERT_TRUE(eventually([&] { return !requests_to(fake, "PUT", "/v1/orgs/o1/settings").empty(); }, 20s));
  EXPECT_EQ(requests_to(fake, "PUT", "/v1/orgs/o1/settings").back().body, R"({"stageRule":)" + rule_of(45) + "}");
  page.wait_for("//button[normalize-space(.)='Save' and @disabled]");
  EXPECT_EQ(page.script("return document.querySelector(\"input[aria-label='Window']\").value;"), "45");
  EXPECT_EQ(failure_toasts(page), std::vector<std::string>{});
  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "settings-org-window.png"));

  page.click(page.wait_for(sidebar_row("App")));
  page.wait_for("//h1[normalize-space(.)='App']");
  page.wait_for("//div[normalize-space(.)='Version']/following-sibling::div[starts-with(normalize-space(.),'Quorvel ')]");
  page.script("[...document.querySelectorAll('div')].find((d) => d.textContent === 'Version').scrollIntoView({block: 'center'}); return null;");
  page.painted();
  EXPECT_TRUE(page.screenshot(shots / "settings-app-window.png"));

  // This build carries no extension: the sentence says so, and no download is offered that cannot succeed.
  page.wait_for("//p[normalize-space(.)='This build of Quorvel has no extension in it.']");
  page.script("[...document.querySelectorAll('p')].find((p) => p.textContent === 'This build of Quorvel has no extension in it.').scrollIntoView({block: 'center'}); return null;");
  page.painted();
  EXPECT_TRUE(page.screenshot(shots / "settings-app-extension-window.png"));
  EXPECT_EQ(page.find(WebDriver::button("Download extension")), "");
}

}  // namespace
}  // namespace quorvel::testing
