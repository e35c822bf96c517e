// The real executable's window on the sample organisation, zoomed by WebKit itself as a member with a
// magnifier has it: at 200 % of 1280×820, and at 400 % of 1280×1024, 320 CSS px wide. Every view of
// the sidebar and the items opened from them (a review card, a lead, a draft, an issue and its pull
// request) keep each text as wide as its first word and every control within reach, and scroll only
// up and down but inside the boxes that scroll both ways (web/tests/reflow-faults.js says what is
// looked at); so do they with each layer open over them: the docked agent (over the view where the
// two do not both fit), the dialogs (scrolled down to their buttons, clear of a toast), the org menu
// of the folded sidebar, a tooltip (Escape dismisses it alone; it stays while pointed at), the
// Filters menu and a picker with nothing to choose (menus of menu items alone, as axe-core reads
// them); and every screen again on records with long words, the sample's own lengthened and some of
// its own. Only the API server is a fake.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/account.hpp"
#include "core/json/codec.hpp"
#include "core/publications.hpp"
#include "core/skills.hpp"
#include "runtime/runtime.hpp"
#include "transport/client.hpp"
#include "support/async.hpp"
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
    {"the issue", {"Active", "Active"}, "//main//button[contains(normalize-space(.), 'Show the total in the footer')]",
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

// The sample organisation and the window on it at a zoom, the page's checks injected.
class Window {
 public:
  // `routes` are answers the sample takes before the window starts (for /_fake/routes); from a
  // `lengthen` seed, the sample gives what the org wrote in every answer a long word (/_fake/lengthen).
  Window(const Zoom& zoom, const std::string& name, const json& routes = nullptr, std::optional<unsigned> lengthen = std::nullopt)
      : sample_(QUORVEL_SAMPLE_ORG, {home_.path().string()}),
        script_(slurp(std::filesystem::path(QUORVEL_SOURCE_DIR) / "web" / "tests" / "reflow-faults.js")) {
    origin_ = read_line(sample_.stdout_fd(), std::chrono::seconds(20));
    if (!origin_.starts_with("http://127.0.0.1:")) throw std::runtime_error("the sample did not start: " + origin_);
    const auto control = [&](const std::string& path, const json& body) {
      runtime::Runtime rt(1);
      cloud::Client client(rt.executor(), origin_, [](logs::Level, std::string_view, std::string_view, const nlohmann::ordered_json&) {});
      auto scripted = run_task(rt.executor(), client.send(cloud::Call(cloud::Method::post, path).with_body(nlohmann::ordered_json::parse(body.dump()))));
      if (!scripted.ok()) throw std::runtime_error("the sample did not take " + path);
    };
    if (!routes.is_null()) control("/_fake/routes", routes);
    if (lengthen) control("/_fake/lengthen", {{"seed", *lengthen}});
    std::filesystem::create_directories(home_.data_folder());
    std::ofstream(home_.data_folder() / ".window-state.json")
        << json{{"main", {{"width", zoom.width}, {"height", zoom.height}, {"maximized", false}, {"fullscreen", false}}}}.dump();
    auto env = home_.env();
    env["QUORVEL_AUTOMATION_ZOOM"] = zoom.level;
    std::filesystem::create_directories(screenshot_folder());
    tag_ = zoom.level == "2" ? "200" : "320";
    page_ = std::make_unique<WebDriver>(quorvel_executable(), std::vector<std::string>{}, env, screenshot_folder() / (name + "-" + tag_ + "-window.driver.log"));
    page_->wait_for("//nav[@aria-label='Screens']", std::chrono::seconds(60));
    page_->resize(zoom.width, zoom.height);
    if (!eventually([&] { return page_->script("return innerWidth;") == zoom.page_width; }, std::chrono::seconds(10)))
      throw std::runtime_error("the page is not " + std::to_string(zoom.page_width) + " px wide: " + page_->script("return [innerWidth, innerHeight];").dump());
  }
  ~Window() {
    page_.reset();
    sample_.close_stdin();
    sample_.wait(std::chrono::seconds(20));
  }
  WebDriver& page() { return *page_; }
  const std::string& tag() const { return tag_; }
  bool choose(const View& view) {
    return eventually([&] { return press(*page_, row_of(view.row)) && eventually([&] { return shows(*page_, trail_ends(view.shown)); }, 5s); });
  }
  // Waits until the XPath finds something, pressing `press` (from the page) until it does.
  bool open(const std::string& what, const std::string& shown) {
    return eventually([&] { return press(*page_, what) && eventually([&] { return shows(*page_, shown); }, 5s); }, 30s);
  }
  std::vector<std::string> faults(const std::string& name) { return ::quorvel::testing::faults(*page_, script_, name); }
  // The controls inside what the selector finds that a press cannot reach once scrolled to.
  std::vector<std::string> unreachable(const std::string& selector) {
    page_->painted();
    json found = page_->script("if (typeof window.unreachable !== 'function') {\n" + script_ + "\n}\nreturn window.unreachable(" + json(selector).dump() + ");");
    std::vector<std::string> lines;
    for (const auto& line : found) lines.push_back(line.get<std::string>());
    return lines;
  }

 private:
  TempHome home_;
  Child sample_;
  std::string script_;
  std::string origin_;
  std::string tag_;
  std::unique_ptr<WebDriver> page_;
};

std::string joined(const std::string& name, const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += name + " · " + line + "\n";
  return out;
}

class ReflowWindow : public ::testing::TestWithParam<Zoom> {};

// Goes to every view of the sidebar and every item opened from them, and gives what each loses, with
// how many of them lose nothing; `shot` names a screenshot of a screen (none: no screenshot).
struct Walked {
  std::string found;
  int passed = 0;
  int screens = 0;
};

Walked walk_every_screen(Window& window, const std::function<std::string(const std::string&)>& shot) {
  auto& page = window.page();
  const auto shots = screenshot_folder();
  Walked walked;
  const auto look = [&](const std::string& name) {
    const auto lines = window.faults(name);
    ++walked.screens;
    if (lines.empty()) ++walked.passed;
    walked.found += joined(name, lines);
    if (const auto file = shot(name); !file.empty()) {
      EXPECT_TRUE(page.screenshot(shots / file));
    }
  };
  for (const auto& view : views) {
    EXPECT_TRUE(window.choose(view)) << view.row;
    look(view.shown);
  }
  for (const auto& item : opened) {
    if (!item.from.row.empty()) {
      EXPECT_TRUE(window.choose(item.from)) << item.name;
    }
    const bool open = window.open(item.press, item.shown);
    EXPECT_TRUE(open) << item.name << " did not open: " << page.script("return document.querySelector('main')?.innerText.slice(0, 400);");
    if (!open) continue;
    look(item.name);
  }
  return walked;
}

TEST_P(ReflowWindow, every_view_and_opened_item_keeps_its_texts_and_scrolls_only_up_and_down) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  Window window(GetParam(), "reflow");
  const auto walked = walk_every_screen(window, [&](const std::string& name) -> std::string {
    if (window.tag() != "320") return "";
    for (const auto& item : opened)
      if (item.name == name) return "reflow-320-" + name.substr(4) + "-window.png";
    for (const auto& view : views)
      if (view.shown == name && (name == "To review" || name == "Leads" || name == "Strategy" || name == "Projects")) return "reflow-320-" + view.row + "-window.png";
    return "";
  });
  RecordProperty("screens_passing", std::to_string(walked.passed) + " of " + std::to_string(walked.screens));
  EXPECT_EQ(walked.found, "") << walked.passed << " of " << walked.screens << " screens pass at " << GetParam().name;
}

// The same on the sample organisation with a long word in every text it wrote: names, titles,
// addresses.
TEST_P(ReflowWindow, every_view_and_opened_item_reflows_on_long_words) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  const unsigned seed = GetParam().level == "2" ? 1306 : 1308;
  Window window(GetParam(), "reflow-long-everywhere", nullptr, seed);
  const auto walked = walk_every_screen(window, [&](const std::string& name) -> std::string {
    return window.tag() == "320" && (name == "Leads" || name == "the issue") ? "reflow-320-long-" + (name == "Leads" ? name : name.substr(4)) + "-window.png" : "";
  });
  RecordProperty("screens_passing", std::to_string(walked.passed) + " of " + std::to_string(walked.screens));
  EXPECT_EQ(walked.found, "") << walked.passed << " of " << walked.screens << " screens pass on long words (seed " << seed << ") at " << GetParam().name;
}

const std::string agent_panel = "//aside[@aria-label='Agent']";
const std::string main_width = "return Math.round(document.querySelector('main').getBoundingClientRect().width);";

// Ctrl+J on every view: where the view and the agent do not both fit, the agent is a layer over the
// window and the view behind keeps its width; neither loses a text or a control.
TEST_P(ReflowWindow, the_docked_agent_beside_or_over_every_view_keeps_both_readable) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  Window window(GetParam(), "reflow-agent");
  auto& page = window.page();
  int passed = 0;
  std::string found;
  for (const auto& view : views) {
    ASSERT_TRUE(window.choose(view)) << view.row;
    const auto wide = page.script(main_width);
    ASSERT_TRUE(window.open("//footer//button[normalize-space(.)='Agent']", agent_panel + "//*[@role='textbox']")) << view.row;
    const auto lines = window.faults(view.shown + ", the agent open");
    auto all = lines;
    if (page.script(main_width) != wide) all.push_back("the view went from " + wide.dump() + " px to " + page.script(main_width).dump());
    if (all.empty()) ++passed;
    found += joined(view.shown + ", the agent open", all);
    if (view.shown == "Leads") {
      EXPECT_TRUE(page.screenshot(screenshot_folder() / ("reflow-" + window.tag() + "-agent-window.png")));
    }
    // Closed as the member closes it: Escape over the window, its Close button beside the view.
    page.press(keys::escape);
    if (!eventually([&] { return !shows(page, agent_panel); }, 5s)) press(page, agent_panel + "//button[@aria-label='Close']");
    ASSERT_TRUE(eventually([&] { return !shows(page, agent_panel); }, 10s)) << view.row;
  }
  RecordProperty("screens_passing", std::to_string(passed) + " of " + std::to_string(views.size()));
  EXPECT_EQ(found, "") << passed << " of " << views.size() << " screens pass with the agent open at " << GetParam().name;
}

// A dialog and how it is opened: the view, what to press there, and the dialog's title.
struct Opening {
  View from;
  std::string press;
  std::string title;
};

const std::string modal = "//*[@role='dialog' and @aria-modal='true']";

std::string dialog_titled(const std::string& title) { return modal + "[.//h2[normalize-space(.)='" + title + "']]"; }

// Every dialog the sample organisation opens fits the window or scrolls inside it down to its
// buttons, and a toast that comes while it is open covers none of them.
TEST_P(ReflowWindow, every_dialog_fits_or_scrolls_to_its_buttons_clear_of_the_toasts) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  Window window(GetParam(), "reflow-dialogs");
  auto& page = window.page();
  const std::vector<Opening> dialogs = {
      {{"All issues", "All issues"}, "//main//button[normalize-space(.)='New issue' or @aria-label='New issue']", "New issue"},
      {{"Leads", "Leads"}, "//main//button[normalize-space(.)='Add leads' or @aria-label='Add leads']", "Add leads"},
      {{"Projects", "Projects"}, "//main//button[normalize-space(.)='New project' or @aria-label='New project']", "New project"},
      {{"Settings", "Account"}, "//main//button[normalize-space(.)='Change password']", "Change password"},
  };
  std::string found;
  for (const auto& dialog : dialogs) {
    ASSERT_TRUE(window.choose(dialog.from)) << dialog.title;
    ASSERT_TRUE(window.open(dialog.press, dialog_titled(dialog.title))) << dialog.title;
    found += joined(dialog.title, window.faults(dialog.title));
    found += joined(dialog.title, window.unreachable("[role=dialog][aria-modal=true]"));
    if (dialog.title == "Change password") {
      // Sent, the change is refused by the sample, which holds no answer for it: a toast says so
      // while the dialog stays open with what was typed.
      const auto password = [&](int n) { return page.find("(" + modal + "//input[@type='password'])[" + std::to_string(n) + "]"); };
      page.type(password(1), "the old secret");
      page.type(password(2), "correct horse battery staple 42");
      press(page, modal + "//button[@type='submit']");
      EXPECT_TRUE(eventually([&] { return shows(page, "//*[@data-toast]"); }, 30s)) << page.page_text();
      found += joined(dialog.title + ", a toast shown", window.unreachable("[role=dialog][aria-modal=true]"));
      EXPECT_TRUE(page.screenshot(screenshot_folder() / ("reflow-" + window.tag() + "-dialog-toast-window.png")));
    }
    press(page, modal + "//button[@aria-label='Close']");
    ASSERT_TRUE(eventually([&] { return !shows(page, modal); }, 10s)) << dialog.title;
  }
  // The org menu's dialog, from the folded sidebar's foot.
  ASSERT_TRUE(window.open("//nav[@aria-label='Sidebar']//button[@aria-haspopup='menu']", "//*[@role='menu' and @aria-label='Org']"));
  ASSERT_TRUE(window.open("//*[@role='menu' and @aria-label='Org']//*[@role='menuitem' and normalize-space(.)='Join or create an org']", dialog_titled("Join or create an org")));
  found += joined("Join or create an org", window.faults("Join or create an org"));
  found += joined("Join or create an org", window.unreachable("[role=dialog][aria-modal=true]"));
  EXPECT_EQ(found, "") << "at " << GetParam().name;
}

// The folded sidebar's org menu opens over the view: each of its items is what a press at it reaches.
TEST_P(ReflowWindow, the_org_menu_of_the_folded_sidebar_draws_above_the_view) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  Window window(GetParam(), "reflow-org-menu");
  auto& page = window.page();
  ASSERT_TRUE(window.choose(views[1]));
  const std::string menu = "//*[@role='menu' and @aria-label='Org']";
  ASSERT_TRUE(window.open("//nav[@aria-label='Sidebar']//button[@aria-haspopup='menu']", menu));
  EXPECT_EQ(joined("the org menu", window.unreachable("[role=menu][aria-label=Org]")) + joined("the org menu", window.faults("the org menu")), "");
  EXPECT_TRUE(page.screenshot(screenshot_folder() / ("reflow-" + window.tag() + "-org-menu-window.png")));
}

// WCAG 1.4.13: Escape dismisses a shown tooltip and nothing else, the dialog under it kept with what
// was typed in it; a tooltip stays while the pointer is on it.
TEST_P(ReflowWindow, escape_dismisses_a_shown_tooltip_alone_and_a_tooltip_stays_while_pointed_at) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  Window window(GetParam(), "reflow-tooltips");
  auto& page = window.page();
  ASSERT_TRUE(window.choose({"Settings", "Account"}));
  const auto dialog = dialog_titled("Change password");
  ASSERT_TRUE(window.open("//main//button[normalize-space(.)='Change password']", dialog));
  const auto field = "(" + dialog + "//input[@type='password'])[1]";
  page.type(page.find(field), "the old secret");
  page.press(keys::tab);
  ASSERT_TRUE(eventually([&] { return page.script("return document.activeElement?.getAttribute('aria-label');") == "Show it"; }, 10s));
  ASSERT_TRUE(eventually([&] { return shows(page, "//*[@role='tooltip']"); }, 10s));
  page.press(keys::escape);
  EXPECT_TRUE(eventually([&] { return !shows(page, "//*[@role='tooltip']"); }, 10s));
  EXPECT_TRUE(shows(page, dialog)) << "Escape closed the dialog under the tooltip";
  EXPECT_EQ(page.script("const f = document.evaluate(" + json(field).dump() + ", document, null, 9, null).singleNodeValue; return f ? f.value : null;"), "the old secret");
  // The next Escape is the dialog's.
  page.press(keys::escape);
  EXPECT_TRUE(eventually([&] { return !shows(page, dialog); }, 10s));

  // The pointer on the sidebar's button, then moved onto its tooltip as the engine moves it: out of
  // the button into whatever is under the pointer at the tooltip's middle.
  const std::string anchor = "//nav[@aria-label='Sidebar']//button[starts-with(@aria-label, 'Expand the sidebar') or starts-with(@aria-label, 'Collapse the sidebar')]";
  const auto at = "document.evaluate(" + json(anchor).dump() + ", document, null, 9, null).singleNodeValue";
  page.script("const a = " + at + "; a.dispatchEvent(new MouseEvent('mouseover', {bubbles: true, relatedTarget: document.body}));");
  ASSERT_TRUE(eventually([&] { return shows(page, "//*[@role='tooltip']"); }, 10s));
  page.painted();
  const auto onto = page.script("const a = " + at + R"(; const tip = document.querySelector('[role=tooltip]').getBoundingClientRect();
    const under = document.elementFromPoint(tip.left + tip.width / 2, tip.top + tip.height / 2);
    a.dispatchEvent(new MouseEvent('mouseout', {bubbles: true, relatedTarget: under}));
    under.dispatchEvent(new MouseEvent('mouseover', {bubbles: true, relatedTarget: a}));
    window.pointedAt = performance.now();
    return under.closest('[role=tooltip]') !== null;)");
  EXPECT_EQ(onto, true) << "the pointer over the tooltip is over what is under it";
  // Well past the time a tooltip the pointer left takes to go.
  ASSERT_TRUE(eventually([&] { return page.script("return performance.now() - window.pointedAt > 1000;") == true; }, 10s));
  EXPECT_TRUE(shows(page, "//*[@role='tooltip']")) << "the tooltip went while pointed at";
}

// axe-core's rules of what a menu holds, on the Filters menu (with its field) and on a picker with
// nothing to choose.
TEST_P(ReflowWindow, menus_hold_only_menu_items_as_axe_core_reads_them) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  Window window(GetParam(), "reflow-menus");
  auto& page = window.page();
  const auto engine = slurp(std::filesystem::path(QUORVEL_SOURCE_DIR) / "web" / "node_modules" / "axe-core" / "axe.min.js");
  ASSERT_FALSE(engine.empty()) << "axe-core is not installed in web/node_modules (npm ci in web/)";
  const auto axe = [&](const std::string& name) {
    page.script(engine + R"(
      window.__axe = null;
      axe.run(document, {runOnly: {type: 'rule', values: ['aria-required-children', 'aria-required-parent', 'aria-allowed-role']}, resultTypes: ['violations']})
        .then((result) => { window.__axe = result.violations.flatMap((v) => v.nodes.map((n) => v.id + ' ' + n.target.join(' '))); },
              (error) => { window.__axe = ['axe failed: ' + error]; });
      return true;)");
    json answer;
    EXPECT_TRUE(eventually([&] { return !(answer = page.script("return window.__axe;")).is_null(); }, 60s)) << name;
    std::vector<std::string> lines;
    for (const auto& line : answer) lines.push_back(line.get<std::string>());
    return joined(name, lines);
  };
  ASSERT_TRUE(window.choose(views[1]));
  ASSERT_TRUE(window.open("//main//button[@aria-label='Filter']", "//*[@aria-label='Filters']//*[starts-with(@role, 'menuitem')]"));
  std::string found = axe("the Filters menu");
  page.press(keys::escape);
  ASSERT_TRUE(eventually([&] { return !shows(page, "//*[@aria-label='Filters']"); }, 10s));
  // The issue's labels: the sample organisation has none.
  ASSERT_TRUE(window.choose({"Active", "Active"}));
  ASSERT_TRUE(window.open(opened[2].press, opened[2].shown));
  ASSERT_TRUE(window.open("//aside[@aria-label=\"The issue's properties\"]//button[@aria-haspopup='menu' and contains(@aria-label, 'Labels')]", "//*[@data-choice-menu]"));
  EXPECT_TRUE(eventually([&] { return page.page_text().find("Nothing matches.") != std::string::npos; }, 10s));
  found += axe("a picker with nothing to choose");
  EXPECT_EQ(found, "") << "at " << GetParam().name;
}

// A seeded crowd of long words: 24 to 72 letters each.
class LongWords {
 public:
  explicit LongWords(unsigned seed) : random_(seed) {}
  std::string word() {
    std::uniform_int_distribution<int> length(24, 72), letter(0, 25);
    std::string out(static_cast<std::size_t>(length(random_)), 'a');
    for (auto& c : out) c = static_cast<char>('a' + letter(random_));
    return out;
  }

 private:
  std::mt19937 random_;
};

json route(const std::string& path, const std::string& body) {
  return {{"method", "GET"}, {"path", path}, {"replies", {{{"status", 200}, {"body", json::parse(body)}}}}};
}

// What the org wrote, with long words in it, answered in place of the sample's own records: its name,
// its members' names and addresses, an invitation, a skill and a published post; and a word each
// screen then shows.
struct LongRecords {
  json routes;
  std::map<std::string, std::string> shown;
};

LongRecords long_records(unsigned seed) {
  LongWords words(seed);
  const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const std::int64_t day = 24 * 3600 * 1000;
  namespace account = core::account;
  const std::string org = "/v1/orgs/o1";
  account::Orgs orgs{.orgs = {{.id = "o1", .name = "Northwind " + words.word() + " Studio", .role = account::Role::admin}}};
  account::Members members{.members = {{.user_id = "u1", .email = words.word() + "@example.com", .name = "Ann " + words.word(),
                                        .picture_at = std::nullopt, .role = account::Role::admin, .created_at = now - 90 * day},
                                       {.user_id = "u2", .email = "grace." + words.word() + "@example.com", .name = words.word() + " Hopper",
                                        .picture_at = std::nullopt, .role = account::Role::member, .created_at = now - 30 * day}}};
  account::Invitations invitations{.invitations = {{.id = "v1", .email = words.word() + "@example.com", .role = account::Role::member,
                                                    .created_by = "u1", .created_at = now - day, .expires_at = now + 6 * day}}};
  core::skills::Skill skill;
  skill.id = "s1";
  skill.frontmatter.name = words.word();
  skill.frontmatter.description = words.word() + " reads the forms and fills them " + words.word();
  skill.source = core::skills::Source::upload;
  skill.version = "1";
  skill.bytes = 40;
  skill.created_by = skill.updated_by = "u1";
  skill.created_at = skill.updated_at = now - day;
  core::publications::Listed post;
  post.id = "p2";
  post.status = core::publications::Status::published;
  post.content = words.word() + " is how we hire " + words.word() + "\n" + words.word() + " and the rest of it";
  post.channels = {"linkedin-north"};
  post.scheduled_at = now - day;
  post.created_at = post.updated_at = now - 2 * day;
  using core::json::write_text;
  const std::map<std::string, std::string> shown = {
      {"Published", post.content.substr(0, post.content.find(' '))}, {"Org", invitations.invitations[0].email}, {"Skills", skill.frontmatter.name}};
  return {{{"routes",
           {route("/v1/orgs", write_text(orgs)), route(org + "/members", write_text(members)),
            route(org + "/invitations", write_text(invitations)), route(org + "/skills", write_text(core::skills::Skills{.skills = {skill}})),
            route(org + "/publications", write_text(core::publications::PublicationPage{.publications = {post}, .next = std::nullopt}))}}},
          shown};
}

// Published, Settings › Org and Settings › Skills on records with long words keep each text as wide
// as its first word and scroll only up and down.
TEST_P(ReflowWindow, the_screens_of_what_the_org_wrote_reflow_on_long_words) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  const unsigned seed = GetParam().level == "2" ? 1302 : 1304;
  const auto records = long_records(seed);
  Window window(GetParam(), "reflow-long-words", records.routes);
  auto& page = window.page();
  std::string found;
  for (const View& view : std::vector<View>{{"Published", "Published"}, {"Org", "Org"}, {"Skills", "Skills"}}) {
    if (view.row == "Org" || view.row == "Skills") {
      ASSERT_TRUE(window.choose({"Settings", "Account"}));
    }
    ASSERT_TRUE(window.choose(view)) << view.row;
    // What was answered is shown: the post, the invitation, the skill.
    const auto word = records.shown.at(view.row);
    EXPECT_TRUE(eventually([&] { return page.script("return document.querySelector('main').textContent.includes(" + json(word).dump() + ");") == true; }, 30s))
        << view.row << " does not show " << word;
    found += joined(view.shown, window.faults(view.shown));
    if (window.tag() == "320") {
      EXPECT_TRUE(page.screenshot(screenshot_folder() / ("reflow-320-long-" + view.row + "-window.png")));
    }
  }
  EXPECT_EQ(found, "") << "seed " << seed << " at " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Zooms, ReflowWindow,
                         ::testing::Values(Zoom{"200 %", "2", 1280, 820, 640}, Zoom{"320 CSS px", "4", 1280, 1024, 320}),
                         [](const auto& info) { return info.param.level == "2" ? std::string("at_200_percent") : std::string("at_320_css_px"); });

}  // namespace
}  // namespace quorvel::testing
