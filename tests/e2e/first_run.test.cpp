// A first start of the real executable, driven through its own page: sign in, name the org, the
// move of an empty database, and the working screens. Only the API server is a fake.

#include <gtest/gtest.h>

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

const std::string ann = R"({"id":"u1","email":"ann@example.com","name":"Ann","pictureAt":null})";
const std::string northwind = R"({"id":"o1","name":"Northwind Studio","role":"admin"})";

void script_server(FakeApi& fake) {
  fake.route("POST", "/v1/sessions", Reply::json(200, R"({"token":"t-1","user":)" + ann + R"(,"orgId":null})"));
  fake.route("GET", "/v1/me", Reply::json(200, ann));
  fake.route("GET", "/v1/orgs", Reply::json(200, R"({"orgs":[]})"));
  fake.route("POST", "/v1/orgs", Reply::json(200, northwind));
  fake.route("GET", "/v1/orgs/o1/members",
             Reply::json(200, R"({"members":[{"userId":"u1","email":"ann@example.com","name":"Ann","pictureAt":null,"role":"admin","createdAt":1}]})"));
  fake.route("PUT", "/v1/orgs/o1/me/settings", Reply::json(200, "{}"));
  // Held until the test has seen the move screen.
  Reply import = Reply::json(200, R"({"id":"i1","tables":[]})");
  import.hold = "move";
  fake.route("POST", "/v1/orgs/o1/imports", import);
  fake.route("POST", "/v1/orgs/o1/imports/i1/rows", Reply::json(200, R"({"merged":0,"skipped":[]})"));
  fake.route("PUT", "/v1/orgs/o1/imports/i1/settings", Reply::json(200, "{}"));
  fake.route("POST", "/v1/orgs/o1/imports/i1/check", Reply::json(200, R"({"missing":[]})"));
  fake.route("POST", "/v1/orgs/o1/imports/i1/finish", Reply::json(200, "null"));
  // The sidebar's counts, once the working screens open.
  route_status(fake, "o1");
}

TEST(FirstRun, signs_in_names_the_org_moves_an_empty_database_and_opens_the_working_screens) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  FakeApi fake;
  script_server(fake);
  TempHome home;
  write_dev_config(home, {.api = fake.origin(), .github = fake.origin(), .updates = fake.origin() + "/updates/latest.json"});
  const auto data = home.data_folder();

  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, home.env(), shots / "first-run.driver.log");

  // Sign in.
  auto email = page.wait_for(WebDriver::input_labelled("Email"));
  EXPECT_TRUE(page.screenshot(shots / "first-run-sign-in.png"));
  page.type(email, "ann@example.com");
  auto sign_in = page.find(WebDriver::button("Sign in"));
  EXPECT_FALSE(page.enabled(sign_in)) << "signing in needs a password too";
  page.type(page.find(WebDriver::input_labelled("Password")), "correct horse");
  ASSERT_TRUE(page.enabled(sign_in));
  page.click(sign_in);

  // No org yet: the org gate.
  page.wait_for("//h1[normalize-space()='Name your org']");
  EXPECT_NE(page.page_text().find("Signed in as ann@example.com"), std::string::npos) << page.page_text();
  auto sessions = fake.requests();
  auto started = std::ranges::find_if(sessions, [](const Recorded& r) { return r.target == "/v1/sessions"; });
  ASSERT_NE(started, sessions.end());
  auto credentials = json::parse(started->body);
  EXPECT_EQ(credentials["email"], "ann@example.com");
  EXPECT_EQ(credentials["password"], "correct horse");
  EXPECT_EQ(json::parse(slurp(data / "session.json"))["token"], "t-1");

  // From here on the server lists the org the member creates.
  fake.route("GET", "/v1/orgs", Reply::json(200, R"({"orgs":[)" + northwind + "]}"));
  page.type(page.wait_for(WebDriver::input_labelled("Org name")), "Northwind Studio");
  page.click(page.find(WebDriver::button("Create")));

  // The move starts by itself, with its screen up until it is done; then the working screens open.
  page.wait_for("//h1[normalize-space()='Moving your data to the cloud']");
  ASSERT_TRUE(eventually([&] { return fake.count("POST", "/v1/orgs/o1/imports") == 1; }, 30s));
  std::string status;
  EXPECT_TRUE(eventually(
      [&] {
        status = page.script("return document.querySelector('[data-move-status]')?.innerText ?? '';").get<std::string>();
        return status == "Copying your data on this computer.";
      },
      10s))
      << status;
  EXPECT_TRUE(page.screenshot(shots / "first-run-move.png"));
  fake.release("move");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);
  EXPECT_EQ(fake.count("POST", "/v1/orgs"), 1u);
  auto requests = fake.requests();
  auto created = std::ranges::find_if(requests, [](const Recorded& r) { return r.method == "POST" && r.target == "/v1/orgs"; });
  ASSERT_NE(created, requests.end());
  EXPECT_EQ(json::parse(created->body)["name"], "Northwind Studio");
  EXPECT_EQ(fake.count("POST", "/v1/orgs/o1/imports"), 1u);
  EXPECT_EQ(fake.count("POST", "/v1/orgs/o1/imports/i1/finish"), 1u);
  EXPECT_EQ(fake.count("POST", "/v1/orgs/o1/imports/i1/rows"), 0u) << "an empty database has no rows to send";
  EXPECT_EQ(json::parse(slurp(data / "cloud.json"))["stage"], "moved");
  EXPECT_EQ(json::parse(slurp(data / "session.json"))["org"], "o1");
  EXPECT_EQ(page.find("//h1[normalize-space()='Moving your data to the cloud']"), "");
  // No command fails on the way: the sidebar's counts are answered.
  std::string sidebar;
  EXPECT_TRUE(sidebar_shows_the_status(page, sidebar)) << sidebar;
  EXPECT_EQ(failure_toasts(page), std::vector<std::string>{});

  // The picture of the working screens as they stand, drawn by the web view.
  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "first-run.png"));
}

}  // namespace
}  // namespace quorvel::testing
