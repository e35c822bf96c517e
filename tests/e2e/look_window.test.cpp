// The real executable's window, driven by WebDriver, where room runs short: a draft's long title in
// the trail, the Preview hint under the window's top edge, and the sidebar in a window too short
// for all its entries, which scrolls under the pointer and keeps its place. Only the API server is a
// fake.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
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

void route_drafts(FakeApi& fake) {
  route_status(fake, "o1");
  fake.route("GET", "/v1/orgs/o1/channels",
             Reply::json(200, R"({"channels":[{"platform":"linkedin","platformId":"linkedin-north","displayName":"Northwind",)"
                              R"("username":null,"profileImageUrl":null,"profileUrl":null,"connectionStatus":"connected","owner":null}]})"));
  fake.route("GET", "/v1/orgs/o1/publications", Reply::json(200, R"({"publications":[],"next":null})"));
  fake.route("GET", "/v1/orgs/o1/content-tags", Reply::json(200, R"({"tags":[]})"));
}

// The window opens at this size.
void window_size(const TempHome& home, int width, int height) {
  std::filesystem::create_directories(home.data_folder());
  std::ofstream(home.data_folder() / ".window-state.json")
      << json{{"main", {{"width", width}, {"height", height}, {"maximized", false}, {"fullscreen", false}}}}.dump();
}

// What of the element the selector finds the window shows, cut by the window and by every
// ancestor that clips: {width, height, shownWidth, shownHeight}.
json shown_part(WebDriver& page, const std::string& selector) {
  return page.script(R"(
    const node = document.querySelector()" + json(selector).dump() + R"();
    if (!node) return null;
    const box = node.getBoundingClientRect();
    let [l, t, r, b] = [Math.max(0, box.left), Math.max(0, box.top), Math.min(innerWidth, box.right), Math.min(innerHeight, box.bottom)];
    for (let up = node.parentElement; up; up = up.parentElement) {
      const style = getComputedStyle(up);
      if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
      const c = up.getBoundingClientRect();
      [l, t, r, b] = [Math.max(l, c.left), Math.max(t, c.top), Math.min(r, c.right), Math.min(b, c.bottom)];
    }
    return {width: box.width, height: box.height, shownWidth: Math.max(0, r - l), shownHeight: Math.max(0, b - t)};)");
}

bool wholly_shown(const json& part) {
  return part.is_object() && part["width"].get<double>() > 0 &&
         part["shownWidth"].get<double>() >= part["width"].get<double>() - 0.5 &&
         part["shownHeight"].get<double>() >= part["height"].get<double>() - 0.5;
}

// The window signed in and `height` pixels tall, too short for all the sidebar's entries, once its
// sidebar shows at that height; the driver's log in the screenshots' folder under `log`.
std::unique_ptr<WebDriver> short_window(const FakeApi& fake, const TempHome& home, int height, const std::string& log) {
  signed_in_home(home, fake, {.token = "tok-l", .org = "o1"});
  window_size(home, 1280, height);
  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  auto page = std::make_unique<WebDriver>(quorvel_executable(), std::vector<std::string>{}, home.env(), shots / log);
  page->wait_for("//nav[@aria-label='Sidebar']", 60s);
  if (!eventually([&] { return page->script("return innerHeight;").get<int>() <= height; }, 10s)) return nullptr;
  return page;
}

TEST(LookWindow, a_long_draft_title_gives_way_in_the_trail_and_the_preview_hint_stays_in_the_window) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  FakeApi fake;
  route_drafts(fake);
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-l", .org = "o1"});
  window_size(home, 1280, 800);
  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, home.env(), shots / "look-window.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);

  page.click(page.wait_for(sidebar_row("Drafts")));
  page.click(page.wait_for(WebDriver::button("New draft")));
  const auto post = page.wait_for("//*[@role='textbox' and @aria-label='The post']");
  ASSERT_TRUE(eventually([&] { return page.script("return document.activeElement?.getAttribute('aria-label');") == "The post"; }, 10s));
  page.type(post,
            "Hiring is a team sport, and the people who make it one are the ones who never stop asking who else "
            "should be in the room with them when the hard calls are made");
  page.wait_for("//nav[@aria-label='Where you are']//*[@aria-current='page' and starts-with(normalize-space(.), 'Hiring is a team sport')]");
  page.painted();
  // Each name with whether it shows whole.
  const auto names = page.script(R"(
    return [...document.querySelectorAll('nav[aria-label="Where you are"] bdi')].map((name) => {
      const text = document.createRange();
      text.selectNodeContents(name);
      const box = (name.closest('button') ?? name).getBoundingClientRect();
      return [name.textContent, box.width > 0 && text.getBoundingClientRect().width <= box.width + 0.01];
    });)");
  ASSERT_EQ(names.size(), 3u) << names.dump();
  EXPECT_EQ(names[0], json::array({"Content", true})) << names.dump();
  EXPECT_EQ(names[1], json::array({"Drafts", true})) << names.dump();
  EXPECT_EQ(names[2][1], false) << "the title is the name that is cut: " << names.dump();
  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "look-trail-window.png"));

  // The Preview hint, from the header at the top of the window, opens inside it.
  page.script("document.evaluate(\"//button[normalize-space(.)='Preview']\", document, null, 9, null).singleNodeValue.focus(); return null;");
  page.wait_for("//*[@role='tooltip' and contains(normalize-space(.), 'As each of its platforms would show it')]", 10s);
  ASSERT_TRUE(eventually([&] { return wholly_shown(shown_part(page, "[role=tooltip]")); }, 10s))
      << shown_part(page, "[role=tooltip]").dump();
  EXPECT_TRUE(page.screenshot(shots / "look-tooltip-window.png"));
  EXPECT_EQ(failure_toasts(page), std::vector<std::string>{});
}

TEST(LookWindow, the_chosen_sidebar_entry_is_brought_into_view_in_an_820_pixel_tall_window) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  FakeApi fake;
  route_status(fake, "o1");
  TempHome home;
  auto window = short_window(fake, home, 820, "look-sidebar-window.driver.log");
  ASSERT_TRUE(window);
  WebDriver& page = *window;
  const auto shots = screenshot_folder();

  // Settings › App, the last entry, chosen; the page opened again where the member left it, its
  // sidebar's list from the top.
  ASSERT_TRUE(choose_in_sidebar(page, "Settings", sidebar_row("App")));
  ASSERT_TRUE(choose_in_sidebar(page, "App",
                                "//nav[@aria-label='Screens']//button[@aria-current='page' and normalize-space(.)='App']"));
  // The old page marked, so that the wait is for the page that opens again.
  page.script("window.__before_reload = true; location.reload(); return null;");
  ASSERT_TRUE(eventually([&] {
    return page.script_while_loading("return !window.__before_reload && document.querySelector('nav[aria-label=Screens] [aria-current=page]')?.textContent === 'App';") == true;
  }, 60s));
  EXPECT_TRUE(page.script("const n = document.querySelector('nav[aria-label=Screens]'); return n.scrollHeight > n.clientHeight;").get<bool>())
      << "the list fits, so the window proves nothing";
  const std::string chosen = "nav[aria-label=Screens] [aria-current=page]";
  EXPECT_TRUE(eventually([&] { return wholly_shown(shown_part(page, chosen)); }, 10s)) << shown_part(page, chosen).dump();
  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "look-sidebar-window.png"));
}

TEST(LookWindow, the_sidebar_list_scrolls_under_the_pointer_and_keeps_its_place_as_the_view_is_used) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  FakeApi fake;
  route_status(fake, "o1");
  TempHome home;
  auto window = short_window(fake, home, 640, "look-sidebar-wheel.driver.log");
  ASSERT_TRUE(window);
  WebDriver& page = *window;
  const auto shots = screenshot_folder();
  page.painted();
  const json list = page.script(R"(
    const n = document.querySelector('nav[aria-label=Screens]');
    const box = n.getBoundingClientRect();
    const view = document.querySelector('#main').getBoundingClientRect();
    return {x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2),
            viewX: Math.round(view.left + view.width / 2), viewY: Math.round(view.top + view.height / 2),
            room: n.scrollHeight - n.clientHeight};)");
  ASSERT_GT(list["room"].get<int>(), 40) << "the list fits, so the window proves nothing: " << list.dump();
  const int x = list["x"], y = list["y"], view_x = list["viewX"], view_y = list["viewY"];
  const auto offset = [&] { return page.script("return document.querySelector('nav[aria-label=Screens]').scrollTop;").get<double>(); };

  // The pointer over the list, as the engine has it: a window's grab for its screenshot may take the
  // hover away, and a wheel over the list at rest scrolls nothing.
  const auto over_list = [&] {
    page.point(x + 1, y);
    page.point(x, y);
    return eventually([&] { return page.script("return document.querySelector('nav[aria-label=Screens]').matches(':hover');") == true; }, 10s);
  };

  // The wheel over the list scrolls it to its end and back to its top, as a mouse's does.
  ASSERT_TRUE(over_list());
  page.wheel(x, y, 2000);
  EXPECT_TRUE(eventually([&] { return offset() >= list["room"].get<double>() - 1; }, 10s)) << offset();
  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "look-sidebar-wheeled-window.png"));
  ASSERT_TRUE(over_list());
  page.wheel(x, y, -2000);
  EXPECT_TRUE(eventually([&] { return offset() <= 0.5; }, 10s)) << offset();
  EXPECT_TRUE(eventually([&] { return wholly_shown(shown_part(page, "nav[aria-label=Screens] button")); }, 10s));

  // Left part way down while the member goes on in the view, it stays where it was left, and the
  // wheel over the view scrolls the view, not the list.
  page.script("const n = document.querySelector('nav[aria-label=Screens]'); n.scrollTop = Math.round((n.scrollHeight - n.clientHeight) / 2); return null;");
  page.painted();
  const double left_at = offset();
  ASSERT_GT(left_at, 0.5);
  page.point(view_x, view_y);
  page.wheel(view_x, view_y, 400);
  page.painted();
  page.painted();
  EXPECT_DOUBLE_EQ(offset(), left_at);
  // Meanwhile no box beside the view can scroll: each would be a layer of its own, which the engine
  // composites again on every frame the view scrolls.
  EXPECT_EQ(page.script(R"(
    return [...document.querySelectorAll('body *')].filter((box) => !box.closest('#main')).filter((box) => {
      const style = getComputedStyle(box);
      return /auto|scroll/.test(style.overflowY + style.overflowX) && (box.scrollHeight > box.clientHeight || box.scrollWidth > box.clientWidth);
    }).map((box) => box.getAttribute('aria-label') ?? box.className);)"),
            json::array());
  EXPECT_TRUE(page.screenshot(shots / "look-sidebar-left-window.png"));

  // The keyboard's focus on the list's last entry brings it into view.
  page.script("const rows = document.querySelectorAll('nav[aria-label=Screens] button'); rows[rows.length - 1].dataset.last = ''; rows[rows.length - 1].focus(); return null;");
  EXPECT_TRUE(eventually([&] { return wholly_shown(shown_part(page, "nav[aria-label=Screens] [data-last]")); }, 10s))
      << shown_part(page, "nav[aria-label=Screens] [data-last]").dump();
  EXPECT_EQ(failure_toasts(page), std::vector<std::string>{});
}

}  // namespace
}  // namespace quorvel::testing
