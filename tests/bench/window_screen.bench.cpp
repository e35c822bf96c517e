// The page at speed in the real window, counted where a member sees it: on the display server.
//
// Frames shown a second while a long list scrolls fast (the lead list of 10,000, All issues of 2,000,
// To review of 10,000, a pull request's stream of 5,000 files): a strip across the list is grabbed
// every half millisecond or so, and each change of it is a frame. Its floor: plain rows of the same
// height in a box of the same place and size, put on the same page and scrolled alike.
//
// A key to the screen: keys pressed through XTest, timed to the first changed pixels around the caret
// (blinking off), in the issue's description editor (1,000 characters), beside a plain text area on the
// same page and one on an empty page of the same engine (bare_window/ --text-area).
//
// Needs the test display (DISPLAY) and WebKitWebDriver; WINDOW_RUNS (3) runs, each printing its figures
// beside their floors with the machine's load. The engine's environment (WEBKIT_*) is passed on to both
// windows, so each compositing mode is measured by running this under it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/fake_api.hpp"
#include "support/images.hpp"
#include "support/live.hpp"
#include "support/process.hpp"
#include "support/status_server.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"
#include "support/webdriver.hpp"
#include "support/x11_probe.hpp"

// Last: Xlib defines names such as None and Status as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sys/ipc.h>
#include <sys/shm.h>

extern char** environ;

namespace quorvel::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string org = "/v1/orgs/o1";
constexpr int leads_total = 10'000, issues_total = 2'000, cards_total = 10'000, files_total = 5'000;
constexpr auto scroll_span = 3s;
constexpr int keys_per_field = 25;

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// One connection to the display that grabs one rectangle of a window through shared memory.
class Grabber {
 public:
  Grabber(unsigned long window, Rect area) : window_(window), area_(area) {
    display_ = XOpenDisplay(nullptr);
    if (!display_ || !XShmQueryExtension(display_)) throw std::runtime_error("no display with MIT-SHM");
    const int screen = DefaultScreen(display_);
    image_ = XShmCreateImage(display_, DefaultVisual(display_, screen), DefaultDepth(display_, screen), ZPixmap,
                             nullptr, &shm_, area.width, area.height);
    shm_.shmid = shmget(IPC_PRIVATE, std::size_t(image_->bytes_per_line) * image_->height, IPC_CREAT | 0600);
    shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
    shm_.readOnly = False;
    XShmAttach(display_, &shm_);
    XSync(display_, False);
    shmctl(shm_.shmid, IPC_RMID, nullptr);
  }
  ~Grabber() {
    XShmDetach(display_, &shm_);
    XDestroyImage(image_);
    shmdt(shm_.shmaddr);
    XCloseDisplay(display_);
  }
  Grabber(const Grabber&) = delete;
  Grabber& operator=(const Grabber&) = delete;

  // A digest of what the rectangle shows now.
  std::uint64_t look() {
    XShmGetImage(display_, window_, image_, area_.x, area_.y, AllPlanes);
    std::uint64_t hash = 1469598103934665603ull;
    const auto* bytes = reinterpret_cast<const std::uint64_t*>(image_->data);
    const std::size_t words = std::size_t(image_->bytes_per_line) * image_->height / 8;
    for (std::size_t i = 0; i < words; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
  }
  // The pixel at x, y of the rectangle, as 0xRRGGBB, from the last look.
  unsigned long pixel(int x, int y) const { return XGetPixel(image_, x, y) & 0xffffff; }

 private:
  Display* display_ = nullptr;
  XImage* image_ = nullptr;
  XShmSegmentInfo shm_{};
  unsigned long window_;
  Rect area_;
};

// With WINDOW_SHOTS set, what the display shows of the window, as a PNG file in the screenshot folder:
// under WEBKIT_SHOW_COMPOSITING_DEBUG_VISUALS=1 it shows the engine's layers.
void shot_of(unsigned long window, const std::string& name) {
  if (!std::getenv("WINDOW_SHOTS")) return;
  Display* d = XOpenDisplay(nullptr);
  XWindowAttributes attrs;
  if (!d || !XGetWindowAttributes(d, window, &attrs)) return;
  XImage* image = XGetImage(d, window, 0, 0, attrs.width, attrs.height, AllPlanes, ZPixmap);
  if (image) {
    const auto bytes = png(attrs.width, attrs.height, [&](int x, int y, std::uint8_t rgba[4]) {
      const unsigned long p = XGetPixel(image, x, y);
      rgba[0] = std::uint8_t(p >> 16), rgba[1] = std::uint8_t(p >> 8), rgba[2] = std::uint8_t(p), rgba[3] = 255;
    });
    std::ofstream(screenshot_folder() / ("window-screen-" + name + ".png"), std::ios::binary) << bytes;
    XDestroyImage(image);
  }
  XCloseDisplay(d);
}

// Changes of the rectangle a second over the span.
double changes_a_second(Grabber& grab, std::chrono::duration<double> span) {
  int changes = 0;
  std::uint64_t last = grab.look();
  const auto start = Clock::now();
  while (Clock::now() - start < span) {
    const auto now = grab.look();
    if (now != last) ++changes;
    last = now;
    std::this_thread::sleep_for(300us);
  }
  return changes / std::chrono::duration<double>(Clock::now() - start).count();
}

// Keys pressed on the display, each timed to the first change of the rectangle around the caret.
class Keyboard {
 public:
  Keyboard() {
    display_ = XOpenDisplay(nullptr);
    int event, error, major, minor;
    if (!display_ || !XTestQueryExtension(display_, &event, &error, &major, &minor))
      throw std::runtime_error("no display with XTEST");
    key_ = XKeysymToKeycode(display_, XK_x);
    home_ = XKeysymToKeycode(display_, XK_Home);
  }
  ~Keyboard() { XCloseDisplay(display_); }
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // Gives the window the keyboard and clicks at x, y of it, as the member puts the caret there.
  void click(unsigned long window, int x, int y) {
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XWarpPointer(display_, None, window, 0, 0, 0, 0, x, y);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
  }
  // Milliseconds from the key's press to the first change of what the grabber sees; none when nothing
  // changed within two seconds. The key is released at once, as a quick typist does, so that the
  // display server never repeats it.
  std::optional<double> press(Grabber& grab) {
    const auto before = grab.look();
    const auto start = Clock::now();
    pressed_at_.push_back(std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count());
    XTestFakeKeyEvent(display_, key_, True, CurrentTime);
    XTestFakeKeyEvent(display_, key_, False, CurrentTime);
    XFlush(display_);
    while (Clock::now() - start < 2s) {
      if (grab.look() != before) return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      // The display server serves the window too: leave it room between looks.
      std::this_thread::sleep_for(200us);
    }
    return std::nullopt;
  }
  // Back to the line's start, where the next key is timed: typed after the caret, it would change
  // nothing there.
  void home() {
    XTestFakeKeyEvent(display_, home_, True, CurrentTime);
    XTestFakeKeyEvent(display_, home_, False, CurrentTime);
    XFlush(display_);
  }
  // When each key was pressed, in milliseconds since the epoch, as the page's clock counts.
  std::vector<double> take_pressed() { return std::exchange(pressed_at_, {}); }

 private:
  Display* display_ = nullptr;
  KeyCode key_ = 0, home_ = 0;
  std::vector<double> pressed_at_;
};

double percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::ranges::sort(values);
  return values[std::min(values.size() - 1, std::size_t(share * double(values.size())))];
}

std::string load() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// The engine's settings of this environment, given to both windows.
std::map<std::string, std::string> engine_env(std::map<std::string, std::string> env) {
  for (char** e = environ; *e; ++e) {
    std::string_view entry(*e);
    if (!entry.starts_with("WEBKIT_")) continue;
    auto eq = entry.find('=');
    env[std::string(entry.substr(0, eq))] = std::string(entry.substr(eq + 1));
  }
  return env;
}

// Caret blinking off, so that only the key changes the pixels around it.
void no_blinking(const TempHome& home) {
  const auto folder = home.path() / ".config" / "gtk-3.0";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "settings.ini") << "[Settings]\ngtk-cursor-blink=false\n";
}

// ---- The fake API's data -------------------------------------------------------------------------

std::optional<int> query_number(const std::string& target, const std::string& name) {
  const auto at = target.find(name + "=");
  if (at == std::string::npos) return std::nullopt;
  return std::atoi(target.c_str() + at + name.size() + 1);
}

json lead(int i) {
  static const char* const stages[] = {"new", "warming", "warm", "invited", "connected", "messaged", "converted", "cold"};
  return {{"id", "l-" + std::to_string(i)}, {"ownerId", i % 2 ? "u1" : "u2"},
          {"linkedinUrl", "https://www.linkedin.com/in/lead-" + std::to_string(i)},
          {"name", "Lead number " + std::to_string(i)}, {"pictureUrl", nullptr},
          {"headline", "Founder at Company " + std::to_string(i % 97)}, {"location", i % 3 == 0 ? "Cairo" : "Oslo"},
          {"createdAt", 1767000000000 - i}, {"removedAt", nullptr}, {"archivedAt", nullptr},
          {"tagIds", json::array()}, {"companyTagIds", json::array()}, {"stage", stages[i % 8]}};
}

std::string description() {
  std::string text;
  while (text.size() < 1000) text += "The footer shows the total of the values, with its label beside it. ";
  text.resize(1000);
  return text;
}

json issue(int number) {
  static const char* const statuses[] = {"backlog", "todo", "in-progress", "in-review", "done", "canceled"};
  static const char* const priorities[] = {"none", "urgent", "high", "medium", "low"};
  std::string title = "Issue " + std::to_string(number) + ":";
  for (int k = 0; k <= number % 3; ++k) title += " words about the work";
  return {{"id", "is" + std::to_string(number)}, {"number", number}, {"title", title},
          {"description", number == 7 ? json(description()) : json(nullptr)},
          {"status", statuses[(number - 1) * 6 / issues_total]}, {"priority", priorities[number % 5]},
          {"assigneeId", number % 2 ? json("u1") : json(nullptr)}, {"dueOn", number % 7 == 0 ? json("2026-03-10") : json(nullptr)},
          {"labels", json::array()}, {"parent", nullptr}, {"project", nullptr}, {"ideas", json::array()},
          {"subIssues", {{"done", 0}, {"total", number % 5 == 0 ? 3 : 0}}}, {"createdBy", "u1"},
          {"startedAt", nullptr}, {"completedAt", nullptr}, {"createdAt", 1767000000000}, {"updatedAt", 1767000000000}};
}

json card(int i) {
  const std::string id = "a" + std::to_string(i);
  std::string text = "Post " + std::to_string(i) + ":";
  for (int k = 0; k <= i % 4; ++k) text += " a few words about work and what it takes,";
  const json activity = {{"id", id}, {"leadId", "l-" + id}, {"leadName", "Lead " + std::to_string(i)},
                         {"leadUrl", "https://www.linkedin.com/in/" + id}, {"kind", "post"},
                         {"url", "https://www.linkedin.com/feed/update/urn:li:activity:" + id}, {"text", text},
                         {"media", {{"images", json::array()}}}, {"importance", "high"}, {"tags", json::array()},
                         {"createdAt", 1700000000000}, {"proposalId", "p-" + id}, {"proposalStatus", "written"}};
  const json proposal = {{"id", "p-" + id}, {"activityId", id}, {"kind", "comment"}, {"status", "written"},
                         {"choices", {{{"id", "c-" + id}, {"position", 1}, {"text", "Well said."}, {"reason", "Warm."}, {"pick", true}}}},
                         {"suggestion", {{"reaction", "celebrate"}, {"action", "comment"}, {"reason", "A milestone."}}},
                         {"createdAt", 1700000000000}, {"updatedAt", 1700000000001}};
  return {{"activity", activity}, {"proposal", proposal}, {"schedules", json::array()},
          {"engagements", json::array()}, {"responses", json::array()}};
}

std::string file_path(int i) { return "web/src/part" + std::to_string(i / 50) + "/file" + std::to_string(i) + ".ts"; }

void route_everything(FakeApi& fake) {
  StatusAnswers answers;
  json leads = json::array();
  for (int i = 0; i < leads_total; ++i) leads.push_back(lead(i));
  answers.leads = json{{"leads", leads}}.dump();
  route_status(fake, "o1", answers);
  // The change stream, where the issue's shared description opens once the page asks for its room.
  fake.websocket(org + "/changes", WsScript{});
  fake.route("GET", "/v1/me", Reply::json(200, R"({"id":"u1","email":"ann@example.com","name":"Ann Lee","pictureAt":null})"));
  fake.route("GET", "/v1/orgs", Reply::json(200, R"({"orgs":[{"id":"o1","name":"Northwind Studio","role":"admin"}]})"));
  fake.route("GET", org + "/members",
             Reply::json(200, R"({"members":[{"userId":"u1","email":"ann@example.com","name":"Ann Lee","pictureAt":null,)"
                              R"("role":"admin","createdAt":1767000000000},{"userId":"u2","email":"bo@example.com",)"
                              R"("name":"Bo Ek","pictureAt":null,"role":"member","createdAt":1767000000000}]})"));
  fake.route("GET", org + "/issue-labels", Reply::json(200, R"({"labels":[]})"));
  fake.route("GET", org + "/projects", Reply::json(200, R"({"projects":[],"next":null})"));
  fake.route("GET", org + "/lead-tags", Reply::json(200, R"({"tags":[]})"));
  fake.route("GET", org + "/company-tags", Reply::json(200, R"({"tags":[]})"));
  fake.route("GET", org + "/issues/is7", Reply::json(200, issue(7).dump()));
  fake.route("PATCH", org + "/issues/is7", Reply::json(200, issue(7).dump()));
  fake.route("GET", org + "/issues/is7/comments", Reply::json(200, R"({"comments":[],"next":null})"));
  const json pull = {{"repositoryId", "r1"}, {"owner", "northwind"}, {"name", "site"}, {"number", 118},
                     {"title", "Show the total in the footer"}, {"state", "open"},
                     {"url", "https://github.com/northwind/site/pull/118"}, {"author", {{"login", "grace"}, {"avatarUrl", ""}}},
                     {"headRef", "total"}, {"baseRef", "main"}, {"headSha", "a1b2c3d4e5"}, {"additions", files_total * 2},
                     {"deletions", files_total}, {"changedFiles", files_total}, {"createdAt", 1767000000000},
                     {"updatedAt", 1767000000000}};
  const json linked = {{"repositoryId", "r1"}, {"owner", "northwind"}, {"name", "site"}, {"number", 118},
                       {"linkedBy", "u1"}, {"linkedAt", 1767000000000}, {"pull", pull}};
  fake.route("GET", org + "/issues/is7/pulls", Reply::json(200, json{{"pulls", {linked}}, {"problem", nullptr}}.dump()));
  json grouped = json::array(), files = json::array();
  for (int i = 0; i < files_total; ++i) {
    grouped.push_back({{"path", file_path(i)}, {"why", "Moves the total"}});
    files.push_back({{"path", file_path(i)}, {"status", "modified"}, {"additions", 2}, {"deletions", 1},
                     {"patch", "@@ -1,3 +1,4 @@\n import { total } from \"./sum\";\n-const limit = " + std::to_string(i) +
                                   ";\n+const limit = " + std::to_string(i + 1) + ";\n+const label = \"Total\";\n export {};"},
                     {"previous", nullptr}});
  }
  const json diff = {{"id", "d1"}, {"repositoryId", "r1"}, {"number", 118}, {"headSha", "a1b2c3d4e5"},
                     {"baseSha", "f6e7d8c9b0"}, {"status", "built"}, {"startedBy", "u1"}, {"leasedOn", nullptr},
                     {"heardAt", nullptr}, {"leaseUntil", nullptr}, {"attempts", 1},
                     {"layers", {{{"id", "y1"}, {"name", "Interface"}, {"description", "What the page draws"}}}},
                     {"groups", {{{"layer", "y1"}, {"files", grouped}}}}, {"files", files_total}, {"truncated", false},
                     {"error", nullptr}, {"supersededBy", nullptr}, {"createdAt", 1767000000000}, {"updatedAt", 1767000000000}};
  fake.route("GET", org + "/repositories/r1/pulls/118/diffs", Reply::json(200, json{{"diffs", {diff}}}.dump()));
  fake.route("GET", org + "/diffs/d1/files", Reply::json(200, json{{"files", files}, {"truncated", false}}.dump()));
  fake.route("GET", org + "/diffs/d1/views", Reply::json(200, R"({"paths":[]})"));
  fake.route("GET", org + "/repositories/r1/pulls/118/annotations", Reply::json(200, R"({"annotations":[]})"));
  fake.handle(org + "/repositories/r1/contents", [](const Recorded&) { return Reply::json(200, R"({"text":null})"); });
  // Pages of the lists, as the server reads them: from an offset, a limit at a time.
  fake.handle(org + "/issues", [](const Recorded& r) {
    const int from = query_number(r.target, "from").value_or(0), limit = query_number(r.target, "limit").value_or(50);
    json page = json::array();
    for (int n = from; n < std::min(issues_total, from + limit); ++n) page.push_back(issue(n + 1));
    const json next = from + limit < issues_total ? json(std::to_string(from + limit)) : json(nullptr);
    return Reply::json(200, json{{"issues", page}, {"next", next}}.dump());
  });
  fake.handle(org + "/review/cards", [](const Recorded& r) {
    const int from = query_number(r.target, "from").value_or(0), limit = query_number(r.target, "limit").value_or(50);
    json page = json::array();
    const bool waiting = r.target.find("shelf=waiting") != std::string::npos || r.target.find("shelf=") == std::string::npos;
    for (int i = from; waiting && i < std::min(cards_total, from + limit); ++i) page.push_back(card(i));
    const json next = waiting && from + limit < cards_total ? json(std::to_string(from + limit)) : json(nullptr);
    return Reply::json(200, json{{"cards", page}, {"next", next}}.dump());
  });
}

// ---- The page's side -----------------------------------------------------------------------------

// Each list: how to reach its scrolling box and one of its rows in the page's script.
struct List {
  const char* key;  // for file names
  const char* name;
  const char* box;  // an expression
  const char* row;  // a selector inside the box
};
const List lead_list{"leads", "the lead list of 10,000", "document.querySelector('[data-list-header]')?.closest('.overflow-auto')", "[data-lead]"};
const List review_list{"review", "To review of 10,000", "document.querySelector('[role=listbox][aria-label=\"To review\"]')?.parentElement", "[role=option]"};
const List issue_list{"issues", "All issues of 2,000", "document.querySelector('[role=list][aria-label=Issues]')?.parentElement", "[data-issue]"};
const List stream_list{"stream", "a pull request's stream of 5,000 files", "document.querySelector('[data-stream]')", "[data-line]"};

Rect rect_of(const json& r) {
  return {int(r["x"].get<double>()), int(r["y"].get<double>()), int(r["width"].get<double>()),
          int(r["height"].get<double>())};
}

// Scrolls the box 200 pixels a frame (a fast fling) for the span, turning back at either end.
std::string scroll_script(const std::string& box) {
  return "const box = " + box + "; window.benchScrolled = false; let down = 1;"
         "const started = performance.now(), until = started + " + std::to_string(std::chrono::milliseconds(scroll_span).count() + 400) + ";"
         "window.benchMoves = 0; window.benchSeconds = 0;"
         "const step = (now) => { if (now > until) { window.benchScrolled = true; window.benchSeconds = (now - started) / 1000; return; }"
         "  const at = box.scrollTop; box.scrollTop += down * 200; if (box.scrollTop === at) down = -down; else window.benchMoves++;"
         "  requestAnimationFrame(step); };"
         "requestAnimationFrame(step); return true;";
}

// The list's frames a second, then its floor's: as many plain rows of its rows' height in an unstyled
// box over it, of the same place and size, scrolled alike.
struct Pair {
  double page = 0, floor = 0;
  double page_moves = 0, floor_moves = 0;  // the page's own count: its frames that moved the box
};

Pair frames_of(WebDriver& page, unsigned long window, const List& list, int rows) {
  const auto box = page.script(std::string("const box = ") + list.box + "; box.scrollTop = 0;"
                               "const r = box.getBoundingClientRect(); const row = box.querySelector('" + list.row + "');"
                               "return {x: r.left, y: r.top, width: r.width, height: r.height,"
                               " row: row ? row.getBoundingClientRect().height : 40, text: row ? row.innerText.split('\\n')[0] : 'A row'};");
  page.painted();
  shot_of(window, list.key);
  const Rect r = rect_of(box);
  // The strip: across the box, at its middle.
  const Rect strip{r.x + 2, r.y + r.height / 2 - 20, std::max(8, r.width - 4), 40};
  Pair pair;
  {
    Grabber grab(window, strip);
    page.script(scroll_script(list.box));
    pair.page = changes_a_second(grab, scroll_span);
    eventually([&] { return page.script("return window.benchScrolled === true;") == true; }, 20s);
    pair.page_moves = page.script("return window.benchMoves / window.benchSeconds;").get<double>();
  }
  const auto row = std::to_string(std::max(1, int(box["row"].get<double>() + 0.5)));
  page.script("const text = " + json(box["text"]).dump() + "; const f = document.createElement('div'); f.id = 'bench-floor';"
              "f.style.cssText = 'position:absolute;overflow:auto;background:#fff;color:#000;z-index:2147483647;"
              "left:" + std::to_string(r.x) + "px;top:" + std::to_string(r.y) + "px;width:" + std::to_string(r.width) +
              "px;height:" + std::to_string(r.height) + "px';"
              "const parts = []; for (let i = 0; i < " + std::to_string(rows) + "; i++) parts.push('<div style=\"height:" + row +
              "px\">' + i + ' ' + text + '</div>'); f.innerHTML = parts.join(''); document.body.append(f); return true;");
  page.painted();
  {
    Grabber grab(window, strip);
    page.script(scroll_script("document.getElementById('bench-floor')"));
    pair.floor = changes_a_second(grab, scroll_span);
    eventually([&] { return page.script("return window.benchScrolled === true;") == true; }, 20s);
    pair.floor_moves = page.script("return window.benchMoves / window.benchSeconds;").get<double>();
  }
  page.script("document.getElementById('bench-floor').remove(); return true;");
  return pair;
}

// Puts the caret at the start of the text of the element the expression finds and answers the
// rectangle around it.
Rect caret_area(WebDriver& page, const std::string& element) {
  const auto at = page.script(
      "const el = " + element + "; el.focus();"
      "if (el.setSelectionRange) { el.setSelectionRange(0, 0); el.scrollTop = 0; const r = el.getBoundingClientRect(); const s = getComputedStyle(el);"
      "  return {x: r.left + parseFloat(s.paddingLeft) + parseFloat(s.borderLeftWidth), y: r.top + parseFloat(s.paddingTop) + parseFloat(s.borderTopWidth), width: 40, height: parseFloat(s.lineHeight) || 20}; }"
      "const walk = document.createTreeWalker(el, NodeFilter.SHOW_TEXT); const first = walk.nextNode();"
      "const range = document.createRange(); range.setStart(first ?? el, 0); range.collapse(true);"
      "const sel = getSelection(); sel.removeAllRanges(); sel.addRange(range);"
      "const r = range.getBoundingClientRect(); return {x: r.left, y: r.top, width: 40, height: r.height || 20};");
  Rect r = rect_of(at);
  return {std::max(0, r.x - 4), std::max(0, r.y - 2), r.width + 8, r.height + 4};
}

// Each key's delay to the screen; `held` waits until the window holds the keyboard, `settle` until a
// key's change is drawn.
std::vector<double> key_delays(Keyboard& keys, unsigned long window, Rect area, const std::function<void()>& held,
                               const std::function<void()>& settle) {
  Grabber grab(window, area);
  // Just right of the first character's left edge: the click puts the caret before it.
  keys.click(window, area.x + 5, area.y + area.height / 2);
  held();
  settle();
  std::vector<double> delays;
  for (int k = 0; k < keys_per_field; ++k) {
    if (auto took = keys.press(grab)) delays.push_back(*took);
    settle();
    keys.home();
    settle();
  }
  if (std::getenv("WINDOW_DEBUG")) {
    std::fprintf(stderr, "keys at %d,%d %dx%d:", area.x, area.y, area.width, area.height);
    for (double d : delays) std::fprintf(stderr, " %.0f", d);
    std::fprintf(stderr, "\n");
  }
  return delays;
}

struct KeyFigures {
  double editor = 0, text_area = 0, empty_page = 0;
};

// The whole of one run in the application's window: each list's frames beside its floor, then keys in
// the issue's description and in a plain text area on the same page.
struct Run {
  Pair leads, review, issues, stream;
  KeyFigures keys;
};

std::string page_text_of(WebDriver& page) {
  auto text = page.page_text();
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text.substr(0, 600);
}

Run run_in_window(Keyboard& keys) {
  FakeApi fake;
  route_everything(fake);
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-b", .org = "o1"});
  no_blinking(home);
  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, engine_env(home.env()), shots / "window-screen.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);
  if (!eventually([&] { return shown_window(page.program_pid()).has_value(); }, 30s))
    throw std::runtime_error("the window never showed");
  const unsigned long window = shown_window(page.program_pid())->id;
  const auto ready = [&](const List& list, int at_least) {
    return eventually([&] {
      return page.script(std::string("const box = ") + list.box + "; return box ? box.querySelectorAll('" + list.row +
                         "').length : 0;").get<int>() >= at_least;
    }, 60s);
  };
  Run run;
  const char* parts = std::getenv("WINDOW_PARTS");
  const bool lists = !parts || std::string_view(parts).find("lists") != std::string_view::npos;
  const bool typing = !parts || std::string_view(parts).find("keys") != std::string_view::npos;

  if (lists) {
    page.click(page.wait_for("//nav[@aria-label='Sidebar']//button[starts-with(normalize-space(), 'Leads')]", 30s));
    if (!ready(lead_list, 5)) throw std::runtime_error("the lead list never showed");
    run.leads = frames_of(page, window, lead_list, leads_total);

    page.click(page.wait_for("//nav[@aria-label='Sidebar']//button[starts-with(normalize-space(), 'Activities')]", 30s));
    if (!ready(review_list, 3)) throw std::runtime_error("To review never showed");
    run.review = frames_of(page, window, review_list, cards_total);
  }

  page.click(page.wait_for(sidebar_row("Work")));
  page.click(page.wait_for(sidebar_row("All issues")));
  if (!ready(issue_list, 5)) throw std::runtime_error("All issues never showed: " + page_text_of(page));
  if (lists) run.issues = frames_of(page, window, issue_list, issues_total);

  page.script(std::string("const box = ") + issue_list.box + "; box.scrollTop = 0; return true;");
  page.painted();
  page.click(page.wait_for("//*[@data-issue='7']//button[starts-with(normalize-space(.), 'Issue 7:')]", 30s));
  const json item = {{"kind", "issue"}, {"id", "is7"}};
  if (!eventually([&] { return asked_to_open(fake, item); }, 30s)) throw std::runtime_error("the issue's room was never asked for");
  fake.ws_send(opened_as_keeper(item));
  const std::string editor = "document.querySelector('[role=textbox][aria-label=\"The issue\\'s description\"][contenteditable=true]')";
  // The editor stands in a still copy of itself until it has loaded.
  page.click(page.wait_for("//*[@role='textbox' and @aria-label=\"The issue's description\" and @contenteditable='true']", 30s));
  page.painted();
  const auto settle = [&] { page.painted(); };
  // The page hears the keys it is given, for the figures of a key's way in.
  page.script("window.benchKeys = []; document.addEventListener('keydown', (e) => { if (e.key !== 'Home') window.benchKeys.push(performance.timeOrigin + performance.now()); }, true); return true;");
  const auto held = [&] {
    if (!eventually([&] { return page.script("return document.hasFocus();") == true; }, 20s))
      throw std::runtime_error("the window never held the keyboard");
  };
  const auto way_in = [&](const char* field) {
    const auto pressed = keys.take_pressed();
    const auto heard = page.script("return window.benchKeys.splice(0);");
    if (!std::getenv("WINDOW_DEBUG")) return;
    std::fprintf(stderr, "%s: %zu keys pressed, %zu heard; press to keydown:", field, pressed.size(), heard.size());
    for (std::size_t k = 0; k < std::min(pressed.size(), heard.size()); ++k) std::fprintf(stderr, " %.0f", heard[k].get<double>() - pressed[k]);
    std::fprintf(stderr, "\n");
  };
  if (typing) {
  keys.take_pressed();
  const auto delays = key_delays(keys, window, caret_area(page, editor), held, settle);
  way_in("editor");
  run.keys.editor = percentile(delays, 0.5);
  if (std::getenv("WINDOW_DEBUG"))
    std::fprintf(stderr, "editor: %s\n", page.script("const el = " + editor + "; return {editable: el.isContentEditable, active: document.activeElement === el || el.contains(document.activeElement), text: el.innerText.slice(0, 40), length: el.innerText.length};").dump().c_str());
  // A plain text area of the same text over the editor, on the same page.
  page.script("const el = " + editor + "; const r = el.getBoundingClientRect(); const t = document.createElement('textarea');"
              "t.id = 'bench-text'; t.value = " + json(description()).dump() + ";"
              "t.style.cssText = 'position:absolute;z-index:2147483647;left:' + r.left + 'px;top:' + r.top + 'px;width:' + r.width + 'px;height:' + Math.max(120, r.height) + 'px';"
              "document.body.append(t); return true;");
  page.painted();
  run.keys.text_area = percentile(key_delays(keys, window, caret_area(page, "document.getElementById('bench-text')"), held, settle), 0.5);
  way_in("text area");
  if (std::getenv("WINDOW_DEBUG"))
    std::fprintf(stderr, "text area: %s\n", page.script("return document.getElementById('bench-text').value.slice(0, 40);").dump().c_str());
  page.script("document.getElementById('bench-text').remove(); return true;");
  }

  page.click(page.wait_for("//*[@data-pull='northwind/site#118']//button[normalize-space(.)='northwind/site#118']", 30s));
  if (!lists) return run;
  if (!ready(stream_list, 5)) throw std::runtime_error("the pull request's stream never showed: " + page_text_of(page));
  run.stream = frames_of(page, window, stream_list, files_total * 6);
  return run;
}

// A plain text area on an empty page in a bare WebKitGTK window of the same engine.
double keys_on_an_empty_page(Keyboard& keys) {
  TempHome home;
  no_blinking(home);
  ProcessOptions options;
  options.env = engine_env(home.env());
  Child bare(QUORVEL_BARE_WINDOW, {"--text-area"}, options);
  std::optional<XWindowInfo> shown;
  eventually([&] {
    for (const auto& w : windows_of(bare.pid()))
      if (w.viewable && shows_more_than_one_colour(w.id)) shown = w;
    return shown.has_value();
  }, 60s);
  if (!shown) throw std::runtime_error("the bare window never showed its text area");
  // The bare page puts its text area at 100, 100 with the caret at its start. It has no driver to
  // ask whether a key was painted, so a key counts as drawn once the caret's area stays still 50 ms.
  const Rect area{100 - 2, 100 - 2, 48, 26};
  const auto settle = [&] {
    Grabber still(shown->id, area);
    auto last = still.look();
    auto since = Clock::now();
    while (Clock::now() - since < 50ms) {
      const auto now = still.look();
      if (now != last) since = Clock::now();
      last = now;
    }
  };
  // No driver to ask: the first key, once drawn, shows the window holds the keyboard.
  const auto held = [&] {
    Keyboard first;
    Grabber grab(shown->id, area);
    first.click(shown->id, area.x + 5, area.y + area.height / 2);
    for (int tries = 0; tries < 10 && !first.press(grab); ++tries) {
    }
  };
  const auto delays = key_delays(keys, shown->id, area, held, settle);
  bare.kill();
  return percentile(delays, 0.5);
}

void BM_window_on_screen(benchmark::State& state) {
  if (!webdriver_available()) {
    state.SkipWithError("needs a display and WebKitWebDriver");
    return;
  }
  const int runs = std::getenv("WINDOW_RUNS") ? std::atoi(std::getenv("WINDOW_RUNS")) : 3;
  std::string mode;
  for (const auto& [k, v] : engine_env({})) mode += k + "=" + v + " ";
  if (mode.empty()) mode = "the application's own choice ";
  Keyboard keys;
  for (auto _ : state) {
    for (int n = 1; n <= runs; ++n) {
      const auto before = load();
      Run run;
      try {
        run = run_in_window(keys);
        run.keys.empty_page = keys_on_an_empty_page(keys);
      } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
      }
      const auto line = [](const char* name, const Pair& p) {
        std::printf("  %-42s %6.1f frames/s, plain rows %6.1f: %.2fx (the page's own frames that scrolled: %.1f/s, %.1f/s)\n",
                    name, p.page, p.floor, p.page / std::max(0.1, p.floor), p.page_moves, p.floor_moves);
      };
      std::printf("run %d of %d, %s; load %s before, %s after\n", n, runs, mode.c_str(), before.c_str(), load().c_str());
      line(lead_list.name, run.leads);
      line(issue_list.name, run.issues);
      line(review_list.name, run.review);
      line(stream_list.name, run.stream);
      const auto& k = run.keys;
      std::printf("  a key to the screen, p50: the issue's description %.1f ms, a text area on the same page %.1f ms "
                  "(%.2fx), on an empty page %.1f ms; text area / empty page %.2fx\n",
                  k.editor, k.text_area, k.editor / std::max(0.1, k.text_area), k.empty_page,
                  k.text_area / std::max(0.1, k.empty_page));
      std::fflush(stdout);
    }
  }
}
BENCHMARK(BM_window_on_screen)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quorvel::testing
