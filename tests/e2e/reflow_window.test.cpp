// The real executable's window on the sample organisation, zoomed by WebKit itself as a member with a
// magnifier has it: at 200 % of 1280×820, and at 400 % of 1280×1024, 320 CSS px wide. Every view of
// the sidebar and the items opened from them (a review card, a lead, a draft, an issue and its pull
// request) keep each text as wide as its first word and every control within reach, and scroll only
// up and down but inside the boxes that scroll both ways (web/tests/reflow-faults.js says what is
// looked at). Only the API server is a fake.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/process.hpp"
#include "support/socket_listener.hpp"
#include "support/status_server.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"
#include "support/sidebar_views.hpp"
#include "support/webdriver.hpp"

namespace quorvel::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

using View = SidebarView;
const auto& views = sidebar_views();

// An item opened from a view (none: from the item before), what to press in the main column, and
// what then shows.
struct Opened {
  std::string name;
  View from;
  std::string press;
  std::string shown;
};

const std::vector<Opened> opened = {
    {"the lead", {"Leads", "Leads"}, "//main//button[@data-open and contains(normalize-space(.), 'Ada Byron')]",
     "//aside[@aria-label=\"The lead's properties\"]"},
    {"the draft", {"Drafts", "Drafts"}, "//main//li[@data-publication='p1']//button",
     "//*[@role='textbox' and @aria-label='The post']"},
    {"the issue", {"Active", "Active"}, "//main//*[normalize-space(.)='Show the total in the footer']",
     "//aside[@aria-label=\"The issue's properties\"]"},
    {"the pull request", {"", ""}, "//main//*[contains(normalize-space(.), '#118') and (self::a or self::button)]",
     "//main//*[@data-view='pull-review']"},
};

// The window's zoom, its size in logical pixels and the page's width that follows, in CSS pixels.
struct Zoom {
  std::string name;
  std::string level;
  int width;
  int height;
  int page_width;
};

// Presses what the XPath finds from the page itself: on a zoomed page the driver's pointer misses
// what it aims at.
bool press(WebDriver& page, const std::string& xpath) {
  return page.script("const el = document.evaluate(" + json(xpath).dump() +
                     ", document, null, 9, null).singleNodeValue; if (!el) return false; el.click(); return true;") == true;
}

bool shows(WebDriver& page, const std::string& xpath) {
  return page.script("return document.evaluate(" + json(xpath).dump() + ", document, null, 9, null).singleNodeValue !== null;") == true;
}

// The row of the sidebar, by its name or, folded, by the name its icon is given.
std::string row_of(const std::string& label) {
  return "//nav[@aria-label='Screens']//button[starts-with(normalize-space(.), '" + label + "') or starts-with(@aria-label, '" + label + "')]";
}

std::string trail_ends(const std::string& shown) {
  return "//nav[@aria-label='Where you are']//*[@aria-current='page' and normalize-space(.)='" + shown + "']";
}

// What the page loses at this zoom, read once it has drawn what it read and its layout holds still.
std::vector<std::string> faults(WebDriver& page, const std::string& script, const std::string& name) {
  EXPECT_TRUE(eventually([&] {
    return page.script("return document.querySelector(\"[role=status].animate-pulse, main [role=status][aria-label^='Loading']\") === null;") == true;
  }, 30s)) << name << " kept loading";
  page.painted();
  json before = page.script(script + "\nreturn window.reflowFaults();");
  json now;
  EXPECT_TRUE(eventually([&] {
    page.painted();
    now = page.script("return window.reflowFaults();");
    const bool held = now == before;
    before = now;
    return held;
  }, 30s));
  std::vector<std::string> lines;
  for (const auto& line : now) lines.push_back(line.get<std::string>());
  return lines;
}

void PrintTo(const Zoom& zoom, std::ostream* out) { *out << zoom.name; }

class ReflowWindow : public ::testing::TestWithParam<Zoom> {};

TEST_P(ReflowWindow, every_view_and_opened_item_keeps_its_texts_and_scrolls_only_up_and_down) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  const Zoom& zoom = GetParam();
  const auto script = slurp(std::filesystem::path(QUORVEL_SOURCE_DIR) / "web" / "tests" / "reflow-faults.js");
  ASSERT_FALSE(script.empty());
  TempHome home;
  Child sample(QUORVEL_SAMPLE_ORG, {home.path().string()});
  const std::string origin = read_line(sample.stdout_fd(), 20s);
  ASSERT_TRUE(origin.starts_with("http://127.0.0.1:")) << origin;
  std::filesystem::create_directories(home.data_folder());
  std::ofstream(home.data_folder() / ".window-state.json")
      << json{{"main", {{"width", zoom.width}, {"height", zoom.height}, {"maximized", false}, {"fullscreen", false}}}}.dump();
  auto env = home.env();
  env["QUORVEL_AUTOMATION_ZOOM"] = zoom.level;
  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  const std::string tag = zoom.level == "2" ? "200" : "320";
  WebDriver page(quorvel_executable(), {}, env, shots / ("reflow-" + tag + "-window.driver.log"));
  page.wait_for("//nav[@aria-label='Screens']", 60s);
  page.resize(zoom.width, zoom.height);
  ASSERT_TRUE(eventually([&] { return page.script("return innerWidth;") == zoom.page_width; }, 10s))
      << page.script("return [innerWidth, innerHeight, devicePixelRatio];");

  const auto choose = [&](const View& view) {
    return eventually([&] { return press(page, row_of(view.row)) && eventually([&] { return shows(page, trail_ends(view.shown)); }, 5s); });
  };
  int passed = 0;
  int screens = 0;
  std::string found;
  const auto look = [&](const std::string& name) {
    const auto lines = faults(page, script, name);
    ++screens;
    if (lines.empty()) ++passed;
    for (const auto& line : lines) found += name + " · " + line + "\n";
  };
  for (const auto& view : views) {
    ASSERT_TRUE(choose(view)) << view.row;
    look(view.shown);
    if (tag == "320" && (view.shown == "To review" || view.shown == "Leads" || view.shown == "Strategy" || view.shown == "Projects")) {
      EXPECT_TRUE(page.screenshot(shots / ("reflow-320-" + view.row + "-window.png")));
    }
  }
  for (const auto& item : opened) {
    if (!item.from.row.empty()) {
      ASSERT_TRUE(choose(item.from)) << item.name;
    }
    const bool open = eventually([&] { return press(page, item.press) && eventually([&] { return shows(page, item.shown); }, 5s); }, 30s);
    EXPECT_TRUE(open) << item.name << " did not open: " << page.script("return document.querySelector('main')?.innerText.slice(0, 400);");
    if (!open) continue;
    look(item.name);
    if (tag == "320") {
      EXPECT_TRUE(page.screenshot(shots / ("reflow-320-" + item.name.substr(4) + "-window.png")));
    }
  }
  RecordProperty("screens_passing", std::to_string(passed) + " of " + std::to_string(screens));
  EXPECT_EQ(found, "") << passed << " of " << screens << " screens pass at " << zoom.name;
  sample.close_stdin();
  EXPECT_EQ(sample.wait(20s).status, 0);
}

INSTANTIATE_TEST_SUITE_P(Zooms, ReflowWindow,
                         ::testing::Values(Zoom{"200 %", "2", 1280, 820, 640}, Zoom{"320 CSS px", "4", 1280, 1024, 320}),
                         [](const auto& info) { return info.param.level == "2" ? std::string("at_200_percent") : std::string("at_320_css_px"); });

}  // namespace
}  // namespace quorvel::testing
