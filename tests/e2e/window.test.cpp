// The window application as a black box on the test display: hidden starts, a second start, and
// the window showing its page.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/fake_api.hpp"
#include "support/process.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"
#include "support/webdriver.hpp"
#include "support/x11_probe.hpp"

namespace quorvel::testing {
namespace {

using namespace std::chrono_literals;

bool has_display() { return std::getenv("DISPLAY") != nullptr; }

int count_started(const TempHome& home) {
  std::ifstream in(home.data_folder() / "logs.jsonl");
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    if (line.find("\"event\":\"started\"") != std::string::npos) ++n;
  }
  return n;
}

// The tray's image folders of the runs in this home (TMPDIR is the home).
int tray_folders(const TempHome& home) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(home.path()))
    if (entry.path().filename().string().starts_with("quorvel-tray-")) ++n;
  return n;
}

ProcessOptions options_for(const TempHome& home) {
  ProcessOptions o;
  o.env = home.env();
  o.limit = 60s;
  return o;
}

TEST(WindowApp, a_hidden_start_shows_no_window_and_a_second_start_brings_it_forward) {
  if (!has_display()) GTEST_SKIP() << "no display";
  TempHome home;
  Child first(quorvel_executable(), {"--hidden"}, options_for(home));
  ASSERT_TRUE(eventually([&] { return holds_instance_guard(first.pid()); })) << "the first start never took the guard";
  // Give it time to finish starting; its window must stay hidden all along.
  auto settle_until = std::chrono::steady_clock::now() + 2s;
  while (std::chrono::steady_clock::now() < settle_until) {
    EXPECT_FALSE(shown_window(first.pid())) << "a hidden start showed its window";
    std::this_thread::sleep_for(100ms);
  }
  // Setup logs its start after taking the guard; under load that can come later than the settling.
  ASSERT_TRUE(eventually([&] { return count_started(home) == 1; })) << "the first start never logged its start";
  int started_before = count_started(home);

  auto second = run_process(quorvel_executable(), {"--hidden"}, options_for(home));
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_LT(second.elapsed, 10s);
  EXPECT_TRUE(eventually([&] { return shown_window(first.pid()).has_value(); })) << "the window was not shown";
  EXPECT_EQ(count_started(home), started_before) << "the second start logged a start of its own";
  EXPECT_LE(count_started(home), 1);
  first.kill();
}

TEST(WindowApp, a_plain_start_shows_the_window_with_its_page) {
  if (!has_display()) GTEST_SKIP() << "no display";
  TempHome home;
  Child app(quorvel_executable(), {}, options_for(home));
  std::optional<XWindowInfo> window;
  ASSERT_TRUE(eventually([&] { return (window = shown_window(app.pid())).has_value(); })) << "no window";
  EXPECT_GE(window->width, 720);
  EXPECT_GE(window->height, 480);
  EXPECT_TRUE(eventually([&] {
    auto w = shown_window(app.pid());
    return w && shows_more_than_one_colour(w->id);
  })) << "the page never painted";
  app.kill();
}

TEST(WindowApp, keeps_its_geometry_in_the_window_state_file) {
  if (!has_display()) GTEST_SKIP() << "no display";
  TempHome home;
  std::filesystem::create_directories(home.data_folder());
  std::ofstream(home.data_folder() / ".window-state.json")
      << R"({"main": {"width": 1000, "height": 700, "maximized": false, "fullscreen": false, "visible": false}})";
  Child app(quorvel_executable(), {}, options_for(home));
  std::optional<XWindowInfo> window;
  ASSERT_TRUE(eventually([&] { return (window = shown_window(app.pid())).has_value(); }))
      << "a kept \"visible\": false must not hide the window";
  EXPECT_EQ(window->width, 1000);
  EXPECT_EQ(window->height, 700);
  app.kill();
}

// A logout, a shutdown and `kill` end the application as the tray's Quit does: the window state is
// written (a hidden window has no other moment that writes it) and the tray's folder removed.
TEST(WindowApp, a_terminating_signal_takes_the_same_exit_as_quit) {
  if (!has_display()) GTEST_SKIP() << "no display";
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(::strsignal(signal));
    TempHome home;
    Child app(quorvel_executable(), {"--hidden"}, options_for(home));
    ASSERT_TRUE(eventually([&] { return tray_folders(home) == 1; })) << "the start-up never built the tray";
    ASSERT_FALSE(std::filesystem::exists(home.data_folder() / ".window-state.json"));
    ASSERT_EQ(::kill(app.pid(), signal), 0);
    auto r = app.wait(30s);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(home.data_folder() / ".window-state.json"));
    EXPECT_EQ(tray_folders(home), 0);
  }
}

TEST(WindowApp, a_failed_start_up_ends_with_101_and_says_why) {
  if (!has_display()) GTEST_SKIP() << "no display";
  TempHome home;
  // A file where the data folder belongs: the start-up cannot make the folder.
  std::filesystem::create_directories(home.data_folder().parent_path());
  std::ofstream(home.data_folder()) << "in the way";
  auto r = run_process(quorvel_executable(), {"--hidden"}, options_for(home));
  EXPECT_EQ(r.status, 101);
  EXPECT_TRUE(r.err.starts_with("Failed to setup app: ")) << r.err;
}

// The window tests' pictures of the page come from the engine, which may draw the page straight into
// the window (no GPU) or composite it: a picture of a page that has stopped changing is taken either
// way, and leaves the page as it was.
TEST(WindowPicture, of_a_still_page_is_taken_whether_the_engine_composites_or_not) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  for (const char* mode : {"WEBKIT_DISABLE_COMPOSITING_MODE", "WEBKIT_FORCE_COMPOSITING_MODE"}) {
    SCOPED_TRACE(mode);
    FakeApi fake;
    TempHome home;
    write_dev_config(home, {.api = fake.origin(), .github = fake.origin(), .updates = fake.origin() + "/updates/latest.json"});
    auto env = home.env();
    env[mode] = "1";
    const auto shots = screenshot_folder();
    std::filesystem::create_directories(shots);
    WebDriver page(quorvel_executable(), {}, env, shots / "window-picture.driver.log");
    page.wait_for(WebDriver::input_labelled("Email"));
    ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }));
    const auto nodes = page.script("return document.getElementsByTagName('*').length;");
    // The second picture comes when nothing is left to draw.
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(page.screenshot(shots / ("window-picture-" + std::string(mode) + ".png")));
    EXPECT_EQ(page.script("return document.getElementsByTagName('*').length;"), nodes);
  }
}

}  // namespace
}  // namespace quorvel::testing
