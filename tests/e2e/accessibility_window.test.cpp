// The real executable's window, driven by WebDriver, over every view of the sidebar as axe-core (the
// page tests' engine, its script injected) checks them in WebKit's own tree: no serious or critical
// violation but the ones the page tests list as kept. Then the keyboard in WebKit: the skip link and
// F6 past the sidebar, Tab kept to a dialog, and the focus on the next card when one leaves To review.
// Only the API server is a fake.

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
#include "support/sidebar_views.hpp"
#include "support/webdriver.hpp"
#include "support/x11_probe.hpp"

namespace quorvel::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

const auto& views = sidebar_views();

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
  const auto engine = slurp(web / "node_modules" / "axe-core" / "axe.min.js");
  ASSERT_FALSE(engine.empty()) << "axe-core is not installed in web/node_modules (npm ci in web/)";
  const auto exceptions = json::parse(slurp(web / "tests" / "axe-exceptions.json")).dump();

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


// What holds the focus in the page: its role or tag and its name, and the landmark or dialog it is in.
const char* const focused_script = R"(
  const el = document.activeElement;
  if (!el || el === document.body) return 'body';
  const name = (el.getAttribute('aria-label') || el.textContent || '').trim().slice(0, 40);
  const around = el.closest('[role=dialog]') ? 'dialog' : (el.closest('nav[aria-label=Sidebar], main, footer, aside')?.getAttribute('aria-label') || el.closest('main, footer')?.tagName.toLowerCase() || 'none');
  return around + ' ' + (el.getAttribute('role') || el.tagName.toLowerCase()) + ' ' + name;)";

json review_card(const std::string& id, const std::string& lead) {
  const json activity = {{"id", id}, {"leadId", "l-" + id}, {"leadName", lead},
                         {"leadUrl", "https://www.linkedin.com/in/" + id}, {"kind", "post"},
                         {"url", "https://www.linkedin.com/feed/update/urn:li:activity:" + id},
                         {"text", "News from " + lead + "."}, {"media", {{"images", json::array()}}},
                         {"importance", "high"}, {"tags", json::array()}, {"createdAt", 1700000000000},
                         {"proposalId", "p-" + id}, {"proposalStatus", "written"}};
  const json proposal = {{"id", "p-" + id}, {"activityId", id}, {"kind", "comment"}, {"status", "written"},
                         {"choices", {{{"id", "c-" + id}, {"position", 1}, {"text", "Well done, " + lead + "!"}, {"reason", "Warm."}, {"pick", true}}}},
                         {"suggestion", {{"reaction", "like"}, {"action", "comment"}, {"reason", "News."}}},
                         {"createdAt", 1700000000000}, {"updatedAt", 1700000000001}};
  return {{"activity", activity}, {"proposal", proposal}, {"schedules", json::array()},
          {"engagements", json::array()}, {"responses", json::array()}};
}

TEST(AccessibilityWindow, the_keyboard_skips_the_sidebar_keeps_to_a_dialog_and_goes_on_to_the_next_card) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  constexpr const char* cards_path = "/v1/orgs/o1/review/cards";
  FakeApi fake;
  route_status(fake, "o1");
  const json cards = {review_card("a1", "Ada Byron"), review_card("a2", "Bo Ek")};
  fake.route("GET", cards_path, Reply::json(200, json{{"cards", cards}, {"next", nullptr}}.dump()));
  json settled = cards[0]["activity"];
  for (const char* part : {"schedules", "engagements", "responses"}) settled[part] = json::array();
  settled["proposal"] = nullptr;
  fake.route("POST", "/v1/orgs/o1/activities/a1/settle", Reply::json(200, settled.dump()));
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-k", .org = "o1"});
  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, home.env(), shots / "keyboard-window.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);
  const auto focused = [&] { return page.script(focused_script).get<std::string>(); };

  // In a dialog, Tab and Shift+Tab stay inside it, the page behind inert; Escape gives the focus back.
  ASSERT_TRUE(choose_in_sidebar(page, "Leads", "//nav[@aria-label='Where you are']//*[@aria-current='page' and normalize-space(.)='Leads']"));
  page.wait_for(WebDriver::button("Add leads"), 30s);
  page.script("document.evaluate(\"//button[normalize-space(.)='Add leads']\", document, null, 9, null).singleNodeValue.focus(); return true;");
  page.press(keys::enter);
  page.wait_for("//*[@role='dialog' and @aria-label='Add leads' or @role='dialog' and .//h2[normalize-space(.)='Add leads']]", 10s);
  std::vector<std::string> left;
  for (const auto shift : {WebDriver::Shift::no, WebDriver::Shift::yes}) {
    for (int press = 0; press < 8; ++press) {
      page.press(keys::tab, shift);
      const auto now = focused();
      if (!now.starts_with("dialog ")) left.push_back(std::string(shift == WebDriver::Shift::yes ? "Shift+Tab " : "Tab ") + std::to_string(press + 1) + ": " + now);
    }
  }
  EXPECT_EQ(left, std::vector<std::string>{});
  EXPECT_EQ(page.script("return document.querySelector('nav[aria-label=Sidebar]').closest('[inert]') !== null;"), true);
  page.press(keys::escape);
  EXPECT_TRUE(eventually([&] { return focused() == "none button Add leads" || focused() == "main button Add leads"; }, 10s)) << focused();
  EXPECT_EQ(page.script("return document.querySelectorAll('[inert]').length;"), 0);

  ASSERT_TRUE(choose_in_sidebar(page, "Activities", "//*[@role='listbox' and @aria-label='To review']//*[@role='option'][2]"));
  page.wait_for("//*[@role='option' and @aria-selected='true' and @data-id='a1']");

  // The first stop is the skip link, which leads into the view.
  page.script("document.activeElement?.blur(); return true;");
  page.press(keys::tab);
  EXPECT_EQ(focused(), "none a Skip to the main content");
  // Shown once the page's transition has run. WebKit matches :focus only while the window holds the
  // display's focus, which another window test beside this one may take.
  EXPECT_TRUE(eventually([&] {
    return page.script("return !document.hasFocus() || Math.round(document.activeElement.getBoundingClientRect().width) > 20;") == true;
  }, 10s));
  page.press(keys::enter);
  EXPECT_TRUE(focused().starts_with("main ")) << focused();
  // F6 goes round the landmarks, Shift+F6 back.
  page.press(keys::f6);
  EXPECT_TRUE(focused().starts_with("footer ")) << focused();
  page.press(keys::f6);
  EXPECT_TRUE(focused().starts_with("Sidebar ")) << focused();
  page.press(keys::f6, WebDriver::Shift::yes);
  EXPECT_TRUE(focused().starts_with("footer ")) << focused();

  // Settled by the keyboard takes the card out; the focus goes on to the next card's row.
  fake.route("GET", cards_path, Reply::json(200, json{{"cards", {cards[1]}}, {"next", nullptr}}.dump()));
  page.wait_for("//*[@role='toolbar' and @aria-label='Shelf']//button[@aria-label='Settled']", 10s);
  page.script("document.querySelector('[role=toolbar][aria-label=Shelf] button[aria-label=Settled]').focus(); return true;");
  page.press(keys::enter);
  ASSERT_TRUE(eventually([&] { return fake.count("POST", "/v1/orgs/o1/activities/a1/settle") == 1; }, 10s));
  EXPECT_TRUE(eventually([&] { return page.script("return document.activeElement?.dataset.id ?? document.activeElement?.tagName;") == "a2"; }, 10s))
      << focused();
}

}  // namespace
}  // namespace quorvel::testing
