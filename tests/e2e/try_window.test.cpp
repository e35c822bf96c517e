// What scripts/try starts: the sample organisation's server (quorvel_sample_org) and the real
// window signed in to it, driven by WebDriver: its review queue shows the sample's people and proposals.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/process.hpp"
#include "support/socket_listener.hpp"
#include "support/status_server.hpp"
#include "support/temp_home.hpp"
#include "support/webdriver.hpp"

namespace quorvel::testing {
namespace {

using namespace std::chrono_literals;

TEST(TryWindow, the_sample_organisation_fills_the_review_queue) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  TempHome home;
  Child sample(QUORVEL_SAMPLE_ORG, {home.path().string()});
  const std::string origin = read_line(sample.stdout_fd(), 20s);
  ASSERT_TRUE(origin.starts_with("http://127.0.0.1:")) << origin;

  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, home.env(), shots / "try-window.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);
  page.click(page.wait_for("//nav[@aria-label='Sidebar']//button[starts-with(normalize-space(), 'Activities')]", 30s));
  page.wait_for("//*[@role='listbox' and @aria-label='To review']//*[@role='option'][3]", 30s);
  const auto queue = page.page_text();
  for (const char* shown : {"Ada Byron", "Bo Ek", "Cy Ng"}) EXPECT_NE(queue.find(shown), std::string::npos) << queue;
  EXPECT_EQ(failure_toasts(page), std::vector<std::string>{});
  EXPECT_TRUE(page.screenshot(shots / "try-window.png"));
  sample.close_stdin();
  EXPECT_EQ(sample.wait(20s).status, 0);
}

}  // namespace
}  // namespace quorvel::testing
