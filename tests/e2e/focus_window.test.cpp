// The keyboard's focus in the real window, keys pressed on the display through XTEST as a keyboard
// presses them (WebKitGTK hands the page Shift+Tab as an "Unidentified" key whose code is Tab):
// Shift+Tab and Tab stay inside the topmost dialog, menu or palette, with the docked agent closed and
// open. The window runs on a display of its own, so that no other window test takes its keyboard.
// Only the API server is a fake.

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/agent_routes.hpp"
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

// Where PATH finds a program; empty when it does not.
std::string on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    const auto end = std::min(dirs.find(':', start), dirs.size());
    const auto candidate = std::filesystem::path(dirs.substr(start, end - start)) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return {};
}

// A display server of the test's own, whose number it reads from the server itself; DISPLAY names it
// while the test runs, for the window and for the keys.
class OwnDisplay {
 public:
  explicit OwnDisplay(const std::string& xvfb) : server_(xvfb, {"-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"}) {
    std::string number;
    char c = 0;
    while (::read(server_.stdout_fd(), &c, 1) == 1 && c != '\n') number += c;
    if (number.empty()) return;
    if (const char* was = std::getenv("DISPLAY")) before_ = was;
    name_ = ":" + number;
    ::setenv("DISPLAY", name_.c_str(), 1);
  }
  ~OwnDisplay() {
    if (before_.empty()) ::unsetenv("DISPLAY");
    else ::setenv("DISPLAY", before_.c_str(), 1);
  }
  OwnDisplay(const OwnDisplay&) = delete;
  OwnDisplay& operator=(const OwnDisplay&) = delete;
  bool started() const { return !name_.empty(); }

 private:
  Child server_;
  std::string name_, before_;
};

// Every key the page is handed, as "key/code", with "+shift" when Shift was down.
const char* const key_watch = R"(
  if (!window.__keys) {
    window.__keys = [];
    window.addEventListener('keydown', (e) => window.__keys.push(e.key + '/' + e.code + (e.shiftKey ? '+shift' : '')), true);
  }
  return window.__keys.length;)";

// What holds the focus, and whether it is inside the element the selector finds last (the topmost).
std::string focused_in(WebDriver& page, const std::string& layer) {
  return page.script(R"(
    const el = document.activeElement;
    const layers = document.querySelectorAll()" + json(layer).dump() + R"();
    const top = layers[layers.length - 1];
    const name = !el || el === document.body ? '<body>' : (el.getAttribute('role') || el.tagName.toLowerCase()) + ' "' + (el.getAttribute('aria-label') || el.textContent || '').trim().slice(0, 40) + '"';
    const where = el && el.closest('[data-agent-panel]') ? ' in the agent' : '';
    return (top && top.contains(el) ? 'inside ' : 'outside ') + name + where;)")
      .get<std::string>();
}

// Presses a key on the window and waits until the page has been handed it.
void press(WebDriver& page, unsigned long window, unsigned long keysym, Held held = {}) {
  const auto before = page.script(key_watch).get<int>();
  ASSERT_TRUE(press_key(window, keysym, held)) << "no XTEST on the display";
  ASSERT_TRUE(eventually([&] { return page.script(key_watch).get<int>() > before; }, 10s)) << "the page was never handed the key";
}

struct LayerCase {
  std::string name;
  // The sidebar row the layer opens from, and the trail's name once it is shown.
  std::string row, shown;
  // The buttons pressed one after the other to open it (XPaths), or none for the palette's Ctrl+K.
  std::vector<std::string> openers;
  // The layer, as a CSS selector.
  std::string layer;
};

const std::vector<LayerCase> layers = {
    {"the Add leads dialog", "Leads", "Leads", {"//button[normalize-space(.)='Add leads']"}, "[role=dialog][aria-modal=true]"},
    {"the Filters menu", "Leads", "Leads", {"//button[@aria-label='Filter']"}, "[role=menu][aria-label=Filters]"},
    {"the New issue dialog", "All issues", "All issues", {"//button[normalize-space(.)='New issue']"}, "[role=dialog][aria-modal=true]"},
    // A picker inside a modal dialog: the topmost of two layers.
    {"the New issue dialog's status picker", "All issues", "All issues",
     {"//button[normalize-space(.)='New issue']", "(//*[@role='dialog']//button[@aria-haspopup='menu'])[1]"}, "[data-choice-menu]"},
    {"the palette", "Leads", "Leads", {}, "[role=dialog][aria-modal=true][aria-label=Search]"},
};

TEST(FocusWindow, shift_tab_and_tab_from_the_keyboard_stay_inside_the_topmost_layer_with_the_agent_closed_and_open) {
  const auto xvfb = on_path("Xvfb");
  if (xvfb.empty()) GTEST_SKIP() << "needs Xvfb";
  OwnDisplay display(xvfb);
  ASSERT_TRUE(display.started()) << "Xvfb gave no display number";
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  FakeApi fake;
  route_status(fake, "o1");
  route_agent_start(fake, "/v1/orgs/o1");
  fake.route("GET", "/v1/orgs/o1/chats", Reply::json(200, json{{"chats", json::array()}}.dump()));
  // All issues, empty, with its members, labels and projects.
  fake.route("GET", "/v1/orgs/o1/members",
             Reply::json(200, R"({"members":[{"userId":"u1","email":"ann@example.com","name":"Ann Lee","pictureAt":null,"role":"admin","createdAt":1767000000000}]})"));
  fake.route("GET", "/v1/orgs/o1/issues", Reply::json(200, R"({"issues":[],"next":null})"));
  fake.route("GET", "/v1/orgs/o1/issue-labels", Reply::json(200, R"({"labels":[]})"));
  fake.route("GET", "/v1/orgs/o1/projects", Reply::json(200, R"({"projects":[],"next":null})"));
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-f", .org = "o1"});
  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, home.env(), shots / "focus-window.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);
  std::optional<XWindowInfo> window;
  ASSERT_TRUE(eventually([&] { return (window = shown_window(page.program_pid())).has_value(); }, 30s));
  page.script(key_watch);

  std::vector<std::string> left;
  int held = 0, tried = 0;
  for (const bool agent : {false, true}) {
    if (agent) {
      press(page, window->id, XK_j, {.control = true});
      ASSERT_TRUE(eventually([&] { return page.script("return document.querySelector('[data-agent-panel]') !== null;") == true; }, 30s));
      // The agent has drawn something that takes the focus, which a leaking Shift+Tab would reach.
      ASSERT_TRUE(eventually([&] { return page.script("return document.querySelector('[data-agent-panel]').querySelector('button, textarea, [contenteditable=true]') !== null;") == true; }, 30s));
    }
    for (const auto& one : layers) {
      const std::string label = one.name + (agent ? ", the agent open" : "");
      const std::string trail = "//nav[@aria-label='Where you are']//*[@aria-current='page' and normalize-space(.)='" + one.shown + "']";
      ASSERT_TRUE(choose_in_sidebar(page, one.row, trail)) << label;
      if (one.openers.empty()) {
        page.script("document.querySelector('main')?.querySelector('button')?.focus(); return true;");
        press(page, window->id, XK_k, {.control = true});
      }
      for (const auto& opener : one.openers) page.click(page.wait_for(opener, 30s));
      ASSERT_TRUE(eventually([&] { return focused_in(page, one.layer).starts_with("inside "); }, 30s)) << label << ": " << focused_in(page, one.layer);
      if (agent && one.name == "the Add leads dialog") {
        EXPECT_TRUE(page.screenshot(shots / "focus-window-dialog-beside-the-agent.png"));
      }
      ++tried;
      bool kept = true;
      const int stops = page.script("return document.querySelectorAll(" + json(one.layer).dump() + ")[0].querySelectorAll('button:not([disabled]), input, textarea, [tabindex=\"0\"], [contenteditable=true]').length;").get<int>();
      for (int at = 0; at < stops + 2; ++at) {
        press(page, window->id, XK_Tab, {.shift = true});
        const auto now = focused_in(page, one.layer);
        if (!now.starts_with("inside ")) {
          left.push_back(label + ": Shift+Tab " + std::to_string(at + 1) + " → " + now);
          kept = false;
          break;
        }
      }
      // The palette's Tab asks the agent.
      for (int at = 0; kept && one.name != "the palette" && at < stops + 2; ++at) {
        press(page, window->id, XK_Tab);
        const auto now = focused_in(page, one.layer);
        if (!now.starts_with("inside ")) {
          left.push_back(label + ": Tab " + std::to_string(at + 1) + " → " + now);
          kept = false;
        }
      }
      if (kept) ++held;
      // Escape closes the layer, from wherever the focus went.
      page.script("const layers = document.querySelectorAll(" + json(one.layer).dump() + "); const top = layers[layers.length - 1]; if (top && !top.contains(document.activeElement)) (top.querySelector('input, button') || top).focus(); return true;");
      const auto before_escape = focused_in(page, one.layer);
      press(page, window->id, XK_Escape);
      ASSERT_TRUE(eventually([&] { return page.script("return document.querySelector(" + json(one.layer).dump() + ") === null;") == true; }, 10s))
          << label << ", Escape pressed on " << before_escape << "; keys: " << page.script("return window.__keys.slice(-4);").dump();
      // Escape closed the topmost layer only: the dialog under a picker is still open, and the next one closes it.
      if (one.openers.size() > 1) {
        EXPECT_EQ(page.script("return document.querySelector('[role=dialog][aria-modal=true]') !== null;"), true) << label;
        press(page, window->id, XK_Escape);
        ASSERT_TRUE(eventually([&] { return page.script("return document.querySelector('[role=dialog][aria-modal=true]') === null;") == true; }, 10s)) << label;
      }
    }
  }
  std::string all;
  for (const auto& line : left) all += line + "\n";
  std::cout << "layers that held Shift+Tab and Tab in the window: " << held << " of " << tried << "\n";
  EXPECT_EQ(held, tried) << all;
  // The keys came as WebKitGTK hands them: Shift+Tab with its key unidentified and its code Tab.
  const auto keys = page.script("return window.__keys.filter((k) => k.endsWith('/Tab+shift'));");
  ASSERT_FALSE(keys.empty());
  std::cout << "Shift+Tab reached the page as " << keys[0].get<std::string>() << "\n";
}

}  // namespace
}  // namespace quorvel::testing
