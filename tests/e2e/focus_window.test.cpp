// The keyboard's focus in the real window, keys pressed on the display through XTEST as a keyboard
// presses them (WebKitGTK hands the page Shift+Tab as an "Unidentified" key whose code is Tab):
// Shift+Tab and Tab stay inside the topmost dialog, menu or palette, with the docked agent closed and
// open; and the keyboard's everyday tasks take no more keys than they did. The window runs on a
// display of its own, so that no other window test takes its keyboard. Only the API server is a fake.

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <functional>
#include <memory>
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
    {"the Filters menu", "Leads", "Leads", {"//button[@aria-label='Filter']"}, "[role=dialog][aria-label=Filters]"},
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

// The focused element's role or tag and name, as the trail of a task shows it.
const char* const focus_name = R"(
  const el = document.activeElement;
  if (!el || el === document.body) return '<body>';
  return (el.getAttribute('role') || el.tagName.toLowerCase()) + ' "' + (el.getAttribute('aria-label') || el.textContent || '').trim().slice(0, 40) + '"';)";

// A task done from the keyboard in a window of its own, signed in on its first screen, each key
// counted and what it leads to awaited before the next.
class KeyboardTask {
 public:
  explicit KeyboardTask(const std::string& name, const std::function<void(FakeApi&)>& routes) {
    route_status(fake, "o1");
    routes(fake);
    signed_in_home(home, fake, {.token = "tok-t", .org = "o1"});
    const auto shots = screenshot_folder();
    std::filesystem::create_directories(shots);
    page = std::make_unique<WebDriver>(quorvel_executable(), std::vector<std::string>{}, home.env(), shots / (name + ".driver.log"));
    page->wait_for("//nav[@aria-label='Where you are']//*[@aria-current='page' and normalize-space(.)='Leads']", 60s);
    page->wait_for(WebDriver::button("Add leads"), 30s);
    std::optional<XWindowInfo> shown;
    if (!eventually([&] { return (shown = shown_window(page->program_pid())).has_value(); }, 30s)) throw std::runtime_error("the window was never shown");
    window_ = shown->id;
    page->script(key_watch);
  }

  // Presses a key and waits until the page was handed it and `then` (a script's condition, with
  // `el` the focused element) holds.
  ::testing::AssertionResult key(const std::string& label, unsigned long keysym, Held held, const std::string& then) {
    const auto before = page->script(key_watch).get<int>();
    if (!press_key(window_, keysym, held)) return ::testing::AssertionFailure() << "no XTEST on the display";
    ++keys_;
    if (!eventually([&] { return page->script(key_watch).get<int>() > before; }, 10s)) return ::testing::AssertionFailure() << label << ": the page was never handed it";
    const std::string done = "const el = document.activeElement; return !!(" + then + ");";
    if (!eventually([&] { return page->script(done) == true; }, 20s))
      return ::testing::AssertionFailure() << label << " left the focus on " << now() << " after " << trail();
    steps_.push_back(label + " → " + now());
    return ::testing::AssertionSuccess();
  }

  // Presses Tab until the focused element is what `target` says (a condition on `el`), each Tab
  // awaited until the focus has moved.
  ::testing::AssertionResult tab_to(const std::string& target, int limit = 120) {
    const std::string there = "const el = document.activeElement; return !!(" + target + ");";
    for (int at = 0; page->script(there) != true; ++at) {
      if (at == limit) return ::testing::AssertionFailure() << limit << " Tabs never reached " << target << "; " << trail();
      page->script("window.__from = document.activeElement; return true;");
      const auto pressed = key("Tab", XK_Tab, {}, "el !== window.__from");
      if (!pressed) return pressed;
    }
    return ::testing::AssertionSuccess();
  }

  // Text put in the focused field at once, as pasting it does: what is typed is not a key counted.
  void paste(const std::string& field, const std::string& text) {
    page->type(page->find(field), text);
    steps_.push_back("pasted → " + now());
  }

  int keys() const { return keys_; }
  std::string trail() const {
    std::string all;
    for (const auto& step : steps_) all += (all.empty() ? "" : "; ") + step;
    return all;
  }
  std::string now() { return page->script(focus_name).get<std::string>(); }

  FakeApi fake;
  TempHome home;
  std::unique_ptr<WebDriver> page;

 private:
  unsigned long window_ = 0;
  int keys_ = 0;
  std::vector<std::string> steps_;
};

json queue_card(const std::string& id, const std::string& lead) {
  json card = {{"activity", {{"id", id}, {"leadId", "l-" + id}, {"leadName", lead}, {"leadUrl", "https://www.linkedin.com/in/" + id},
                             {"kind", "post"}, {"url", "https://www.linkedin.com/feed/update/urn:li:activity:" + id},
                             {"text", lead + " shipped a release."}, {"media", {{"images", json::array()}}}, {"importance", "high"},
                             {"tags", json::array()}, {"createdAt", 1700000000000}, {"proposalId", "p-" + id}, {"proposalStatus", "written"}}}};
  card["proposal"] = {{"id", "p-" + id}, {"activityId", id}, {"kind", "comment"}, {"status", "written"},
                      {"choices", {{{"id", "c-" + id}, {"position", 1}, {"text", "Congratulations, " + lead + "!"}, {"reason", "Warm."}, {"pick", true}}}},
                      {"suggestion", {{"reaction", "celebrate"}, {"action", "comment"}, {"reason", "A release."}}},
                      {"createdAt", 1700000000000}, {"updatedAt", 1700000000001}};
  for (const char* part : {"schedules", "engagements", "responses"}) card[part] = json::array();
  return card;
}

// The sidebar's row, the view's buttons and the queue's rows the tasks go to, as conditions on `el`.
const std::string activities_row = "el.closest('nav[aria-label=Sidebar]') && el.tagName === 'BUTTON' && el.textContent.trim().startsWith('Activities')";
const std::string in_main = "el.closest('main') !== null";
const std::string queue_shown = "document.querySelector('[role=listbox][aria-label=\"To review\"] [role=option][aria-selected=true][data-id=a1]') !== null";
std::string main_button(const std::string& name) {
  return "el.closest('main') && el.tagName === 'BUTTON' && (el.getAttribute('aria-label') || el.textContent).trim() === " + json(name).dump();
}

// Review the first card of To review and settle it: post its proposal now, then Settled, from the
// first screen; with `f6` the keys jump between the window's regions as well as Tab.
int review_and_settle(bool f6) {
  const json cards = {queue_card("a1", "Ada Byron"), queue_card("a2", "Bo Ek")};
  const std::string cards_path = "/v1/orgs/o1/review/cards";
  // The server keeps the card, posted or not, until it is settled; then the list holds the next one.
  auto settled = std::make_shared<std::atomic<bool>>(false);
  KeyboardTask task(f6 ? "keyboard-task-review-f6" : "keyboard-task-review", [&](FakeApi& fake) {
    fake.handle(cards_path, [=](const Recorded&) {
      return Reply::json(200, json{{"cards", *settled ? json::array({cards[1]}) : cards}, {"next", nullptr}}.dump());
    });
    fake.route("POST", "/v1/orgs/o1/activities/a1/schedules", Reply::json(201, R"([{"id":"s1"}])"));
    fake.route("POST", "/v1/orgs/o1/activities/cards", Reply::json(200, json{{"cards", {cards[0]}}}.dump()));
    json activity = cards[0]["activity"];
    for (const char* part : {"schedules", "engagements", "responses"}) activity[part] = json::array();
    activity["proposal"] = nullptr;
    fake.handle("/v1/orgs/o1/activities/a1/settle", [=](const Recorded&) {
      *settled = true;
      return Reply::json(200, activity.dump());
    });
  });
  auto& fake = task.fake;
  const std::string label = f6 ? "with F6" : "by Tab";
  if (f6) {
    EXPECT_TRUE(task.key("F6", XK_F6, {}, "el.closest('nav[aria-label=Sidebar]')"));
  }
  EXPECT_TRUE(task.tab_to(activities_row)) << label;
  EXPECT_TRUE(task.key("Enter", XK_Return, {}, queue_shown)) << label;
  if (f6) {
    EXPECT_TRUE(task.key("F6", XK_F6, {}, in_main)) << label;
  }
  EXPECT_TRUE(task.tab_to(main_button("Post now"))) << label;
  EXPECT_TRUE(task.key("Enter", XK_Return, {}, "true")) << label;
  EXPECT_TRUE(eventually([&] { return fake.count("POST", "/v1/orgs/o1/activities/a1/schedules?now=true") == 1; }, 20s)) << label << ": " << task.trail();
  EXPECT_TRUE(task.tab_to(main_button("Settled"))) << label;
  EXPECT_TRUE(task.key("Enter", XK_Return, {}, "el.dataset.id === 'a2'")) << label;
  EXPECT_EQ(fake.count("POST", "/v1/orgs/o1/activities/a1/settle"), 1u) << label;
  std::cout << "review and settle a proposal " << label << ": " << task.keys() << " keys (" << task.trail() << ")\n";
  return task.keys();
}

TEST(FocusWindow, review_and_settle_a_proposal_and_add_a_lead_from_the_keyboard_in_no_more_keys_than_before) {
  const auto xvfb = on_path("Xvfb");
  if (xvfb.empty()) GTEST_SKIP() << "needs Xvfb";
  OwnDisplay display(xvfb);
  ASSERT_TRUE(display.started()) << "Xvfb gave no display number";
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";

  EXPECT_LE(review_and_settle(false), 60);
  EXPECT_LE(review_and_settle(true), 38);

  // Add a lead: past the sidebar to Add leads, the profile pasted, and the dialog's Add leads.
  const std::string ada = R"({"id":"l1","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/ada","name":"Ada","pictureUrl":null,"headline":"CTO",)"
                          R"("location":"Oslo","createdAt":1,"removedAt":null,"archivedAt":null,"tagIds":[],"companyTagIds":[],"stage":null})";
  KeyboardTask task("keyboard-task-add-lead", [&](FakeApi& fake) {
    fake.route("POST", "/v1/orgs/o1/leads", Reply::json(200, R"({"leads":[)" + ada + R"(],"rejected":[],"blacklisted":[]})"));
  });
  const std::string field = "//*[@role='dialog']//textarea[@aria-label='LinkedIn profiles']";
  const std::string dialog_button = "el.closest('[role=dialog]') && el.tagName === 'BUTTON' && el.textContent.trim() === 'Add leads'";
  EXPECT_TRUE(task.key("Tab", XK_Tab, {}, "el.textContent.trim() === 'Skip to the main content'"));
  EXPECT_TRUE(task.key("Enter", XK_Return, {}, in_main));
  EXPECT_TRUE(task.tab_to(main_button("Add leads")));
  EXPECT_TRUE(task.key("Enter", XK_Return, {}, "el.matches('[role=dialog] textarea')"));
  task.paste(field, "https://www.linkedin.com/in/ada");
  EXPECT_TRUE(task.tab_to(dialog_button));
  EXPECT_TRUE(task.key("Enter", XK_Return, {}, "document.querySelector('[role=dialog]') === null"));
  EXPECT_TRUE(eventually([&] { return task.fake.count("POST", "/v1/orgs/o1/leads") == 1; }, 20s)) << task.trail();
  std::cout << "add a lead: " << task.keys() << " keys and the profile pasted (" << task.trail() << ")\n";
  EXPECT_LE(task.keys(), 7) << task.trail();
}

}  // namespace
}  // namespace quorvel::testing
