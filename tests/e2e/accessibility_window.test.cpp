// The real executable's window, driven by WebDriver, over every view of the sidebar as axe-core (the
// page tests' engine, its script injected) checks them in WebKit's own tree: no serious or critical
// violation but the ones the page tests list as kept. Only the API server is a fake.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A view of the sidebar: the row to press and the name the trail then ends with.
struct View {
  std::string row;
  std::string shown;
};

const std::vector<View> views = {
    {"Agent", "Agent"},          {"Leads", "Leads"},        {"Companies", "Companies"}, {"Activities", "To review"},
    {"Schedules", "Queue"},      {"Runs", "Runs"},          {"Analytics", "Analytics"}, {"Content", "Ideas"},
    {"Drafts", "Drafts"},        {"Scheduled", "Scheduled"}, {"Published", "Published"}, {"Insights", "Insights"},
    {"Refs", "Refs"},            {"Assets", "Assets"},      {"Channels", "Channels"},   {"Strategy", "Strategy"},
    {"Work", "My issues"},       {"Active", "Active"},      {"Backlog", "Backlog"},     {"All issues", "All issues"},
    {"Projects", "Projects"},    {"Settings", "Account"},   {"Org", "Org"},             {"Collection", "Collection"},
    {"LinkedIn health", "LinkedIn health"}, {"Publishing", "Publishing"}, {"Zezarir", "Zezarir"}, {"AI", "AI"},
    {"Skills", "Skills"},        {"GitHub", "GitHub"},      {"App", "App"},
};

// Starts axe-core on the page; its answer lands in window.__axe: the lines (rule, impact, node) of the
// serious and critical violations, the kept exceptions left out, and how many rules it checked.
std::string run_axe(const std::string& exceptions) {
  return "window.__axe = null; const kept = " + exceptions + R"(;
    axe.run(document, {runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice']}, resultTypes: ['violations']})
      .then((result) => {
        const lines = [];
        for (const v of result.violations) {
          if (v.impact !== 'serious' && v.impact !== 'critical') continue;
          for (const n of v.nodes) {
            const node = typeof n.target[0] === 'string' ? document.querySelector(n.target[0]) : null;
            if (kept.some((e) => e.rule === v.id && node && node.closest(e.selector))) continue;
            lines.push(v.id + ' (' + v.impact + ') ' + n.target.join(' ') + ' ' + n.html.slice(0, 160));
          }
        }
        window.__axe = {lines, rules: result.passes.length + result.violations.length};
      }, (error) => { window.__axe = {lines: ['axe failed: ' + error], rules: 0}; });
    return true;)";
}

TEST(AccessibilityWindow, every_sidebar_view_holds_no_serious_violation_in_webkits_tree) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  const std::filesystem::path web = std::filesystem::path(QUORVEL_SOURCE_DIR) / "web";
  const auto engine = read_file(web / "node_modules" / "axe-core" / "axe.min.js");
  ASSERT_FALSE(engine.empty()) << "axe-core is not installed in web/node_modules (npm ci in web/)";
  const auto exceptions = json::parse(read_file(web / "tests" / "axe-exceptions.json")).dump();

  FakeApi fake;
  route_status(fake, "o1");
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-a", .org = "o1"});
  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, home.env(), shots / "accessibility-window.driver.log");
  page.wait_for("//nav[@aria-label='Screens']", 60s);
  page.script(engine + "\nreturn typeof axe;");

  std::vector<std::string> found;
  for (const auto& view : views) {
    const std::string trail = "//nav[@aria-label='Where you are']//*[@aria-current='page' and normalize-space(.)='" + view.shown + "']";
    ASSERT_TRUE(choose_in_sidebar(page, view.row, trail)) << view.row;
    // The view has drawn what it read: no placeholder left.
    EXPECT_TRUE(eventually([&] { return page.script("return document.querySelector('[role=status].animate-pulse') === null;") == true; }))
        << view.row;
    page.script(run_axe(exceptions));
    json answer;
    ASSERT_TRUE(eventually([&] {
      answer = page.script("return window.__axe;");
      return answer.is_object();
    })) << view.row;
    EXPECT_GT(answer["rules"].get<int>(), 20) << view.row << ": axe-core checked next to nothing";
    for (const auto& line : answer["lines"]) found.push_back(view.shown + " · " + line.get<std::string>());
  }
  std::string all;
  for (const auto& line : found) all += line + "\n";
  EXPECT_TRUE(found.empty()) << found.size() << " serious or critical nodes in WebKit's tree:\n" << all;
}

}  // namespace
}  // namespace quorvel::testing
