// The real executable's window over the fake API server: the working screens open with the
// sidebar's counts taken from the status, and no command fails on the way.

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

using namespace std::chrono_literals;

TEST(StatusWindow, opens_the_working_screens_with_the_sidebars_counts) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  FakeApi fake;
  route_ann_at_northwind(fake);
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-s", .org = "o1"});

  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, home.env(), shots / "status-window.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);

  // Two leads monitored, and three of sixty profiles viewed today, from the status's answers.
  std::string sidebar;
  EXPECT_TRUE(sidebar_shows_the_status(page, sidebar)) << sidebar;
  EXPECT_GE(fake.count("GET", "/v1/orgs/o1/me/visits"), 1u);
  EXPECT_EQ(failure_toasts(page), std::vector<std::string>{});

  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "status-window.png"));
}

}  // namespace
}  // namespace quorvel::testing
