// The page at speed in the real window, counted where a member sees it: on the display server.
//
// Frames shown a second while a long list scrolls fast (the lead list of 10,000, All issues of 2,000,
// To review of 10,000, a pull request's stream of 5,000 files): a strip across the list is grabbed
// every half millisecond or so, and each change of it is a frame. Its floor: plain rows of the same
// height in a box of the same place and size, put on the same page and scrolled alike.
//
// A key to the screen: keys pressed through XTest, timed to the first changed pixels around the caret
// (blinking off), in an issue's description of 1,000 characters and one of 50,000 (Markdown, in its
// room), and in the strategy's one-liner with every section of the strategy full, each beside a small
// text area of one short line on the same page (the floor of a key on that page), a plain text area of
// the same text over it on the same page, and one on an empty page of the same engine
// (bare_window/ --text-area). Then the gates' fields (signing in, the invitation code, naming the org):
// a field's first key, into it left empty, beside an empty text area on the empty page, and a key into
// the field holding text beside the empty page's text area of text.
//
// Needs the test display (DISPLAY) and WebKitWebDriver; WINDOW_RUNS (3) runs, each printing its figures
// beside their floors with the machine's load. The engine's environment (WEBKIT_*) and its script
// engine's (JSC_*) are passed on to both windows, so each compositing mode or script engine option is
// measured by running this under it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/marked_text.hpp"
#include "bench/process_cpu.hpp"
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
// The issue whose description is long.
constexpr int long_issue = 8;
constexpr std::size_t long_description_size = 50'000;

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
    back_ = XKeysymToKeycode(display_, XK_BackSpace);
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
  void home() { tap(home_); }
  // Presses the key without waiting for it to show.
  void type() {
    pressed_at_.push_back(std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count());
    tap(key_);
  }
  // Takes the key back, so that the field holds what it held: an empty one's next key is its first
  // again, and the invitation code never reaches its five digits.
  void back() { tap(back_); }
  // Selects the whole text and takes it away.
  void clear() {
    const KeyCode control = XKeysymToKeycode(display_, XK_Control_L), a = XKeysymToKeycode(display_, XK_a);
    XTestFakeKeyEvent(display_, control, True, CurrentTime);
    tap(a);
    XTestFakeKeyEvent(display_, control, False, CurrentTime);
    tap(back_);
  }
  // When each key was pressed, in milliseconds since the epoch, as the page's clock counts.
  std::vector<double> take_pressed() { return std::exchange(pressed_at_, {}); }

 private:
  void tap(KeyCode key) {
    XTestFakeKeyEvent(display_, key, True, CurrentTime);
    XTestFakeKeyEvent(display_, key, False, CurrentTime);
    XFlush(display_);
  }

  Display* display_ = nullptr;
  KeyCode key_ = 0, home_ = 0, back_ = 0;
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

// The engine's settings of this environment (its own and its script engine's), given to both windows.
std::map<std::string, std::string> engine_env(std::map<std::string, std::string> env) {
  for (char** e = environ; *e; ++e) {
    std::string_view entry(*e);
    if (!entry.starts_with("WEBKIT_") && !entry.starts_with("JSC_")) continue;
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

std::string long_description() { return marked_text(long_description_size); }

json issue(int number) {
  static const char* const statuses[] = {"backlog", "todo", "in-progress", "in-review", "done", "canceled"};
  static const char* const priorities[] = {"none", "urgent", "high", "medium", "low"};
  std::string title = "Issue " + std::to_string(number) + ":";
  for (int k = 0; k <= number % 3; ++k) title += " words about the work";
  return {{"id", "is" + std::to_string(number)}, {"number", number}, {"title", title},
          {"description", number == 7 ? json(description()) : number == long_issue ? json(long_description()) : json(nullptr)},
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

// The org's strategy with every section full, each list at its most.
json full_strategy() {
  const auto text = [](const std::string& what, int i) {
    return what + " " + std::to_string(i + 1) + ": a sentence long enough to look like one a member wrote";
  };
  const auto words = [](const std::string& what, int n) {
    json out = json::array();
    for (int i = 0; i < n; ++i) out.push_back(what + " " + std::to_string(i + 1));
    return out;
  };
  const auto many = [](int n, const std::function<json(int)>& one) {
    json out = json::array();
    for (int i = 0; i < n; ++i) out.push_back(one(i));
    return out;
  };
  return {
      {"positioning",
       {{"oneLiner", "Payroll for small firms, done in minutes"}, {"category", "Payroll software"},
        {"alternatives", many(8, [&](int i) { return json{{"name", text("Alternative", i)}, {"why", text("Why", i)}}; })},
        {"differentiators", many(6, [&](int i) { return json{{"attribute", text("Only us", i)}, {"value", text("Gives", i)}}; })}}},
      {"audiences", many(4, [&](int i) {
         return json{{"id", "a" + std::to_string(i)}, {"name", text("Audience", i)}, {"roles", words("role", 4)},
                     {"goals", words("goal", 4)}, {"pains", words("pain", 4)}, {"objections", words("objection", 4)},
                     {"primary", i == 0}};
       })},
      {"messaging",
       {{"valueProposition", text("Value", 0)},
        {"messages", many(5, [&](int i) {
           return json{{"text", text("Message", i)}, {"proof", many(5, [&](int j) {
                          return json{{"claim", text("Claim", j)}, {"evidence", text("Shown by", j)},
                                      {"source", "https://example.com/proof"}, {"asOf", "2026-11"}};
                        })}};
         })}}},
      {"pillars", many(5, [&](int i) {
         return json{{"id", "p" + std::to_string(i)}, {"name", text("Pillar", i)}, {"about", text("About", i)},
                     {"audienceIds", {"a0"}}, {"goal", "trust"}, {"share", 20}, {"topics", words("topic", 5)},
                     {"formats", {"text", "image"}}};
       })},
      {"voice",
       {{"traits", many(4, [&](int i) { return json{{"is", text("Is", i)}, {"isNot", text("Is not", i)}, {"example", text("Example", i)}}; })},
        {"tone", {{"serious", 1}, {"formal", -1}, {"respectful", 2}, {"matterOfFact", 0}}},
        {"situations", many(6, [&](int i) { return json{{"when", text("When", i)}, {"how", text("How", i)}}; })}}},
      {"style",
       {{"languages", many(5, [&](int i) { return json{{"code", "l" + std::to_string(i)}, {"notes", text("Notes", i)}}; })},
        {"prefer", many(30, [&](int i) { return json{{"term", "term " + std::to_string(i + 1)}, {"insteadOf", words("old " + std::to_string(i + 1), 2)}}; })},
        {"avoid", words("never", 20)}, {"emoji", "sparing"}, {"hashtags", 3}, {"ownHashtags", words("tag", 5)},
        {"links", "first-comment"}, {"mentions", true}, {"length", {{"comment", 600}, {"post", 2000}}},
        {"spelling", "uk"}, {"formatting", text("Layout", 0)}}},
      {"examples", many(10, [&](int i) {
         return json{{"refId", nullptr}, {"text", text("Post", i)}, {"verdict", i % 2 ? "bad" : "good"},
                     {"pillarId", "p0"}, {"why", text("Because", i)}};
       })},
      {"goals", many(5, [&](int i) { return json{{"what", text("Goal", i)}, {"measure", text("Measure", i)}}; })},
      {"channels", many(10, [&](int i) {
         return json{{"channel", "channel-" + std::to_string(i)}, {"cadence", "weekly"}, {"notes", text("How", i)}};
       })},
      {"designSystem", json::array()}};
}

std::string file_path(int i) { return "web/src/part" + std::to_string(i / 50) + "/file" + std::to_string(i) + ".ts"; }

// With `sharing` off, the signed-in account is not among the org's members, so that its texts are
// edited alone, out of any room.
void route_everything(FakeApi& fake, bool sharing = true) {
  StatusAnswers answers;
  json leads = json::array();
  for (int i = 0; i < leads_total; ++i) leads.push_back(lead(i));
  answers.leads = json{{"leads", leads}}.dump();
  route_status(fake, "o1", answers);
  // The change stream, where the issue's shared description opens once the page asks for its room.
  fake.websocket(org + "/changes", WsScript{});
  fake.route("GET", "/v1/me", Reply::json(200, R"({"id":"u1","email":"ann@example.com","name":"Ann Lee","pictureAt":null})"));
  fake.route("GET", "/v1/orgs", Reply::json(200, R"({"orgs":[{"id":"o1","name":"Northwind Studio","role":"admin"}]})"));
  const std::string ann = R"({"userId":"u1","email":"ann@example.com","name":"Ann Lee","pictureAt":null,"role":"admin","createdAt":1767000000000},)";
  fake.route("GET", org + "/members",
             Reply::json(200, R"({"members":[)" + (sharing ? ann : std::string()) + R"({"userId":"u2","email":"bo@example.com",)"
                              R"("name":"Bo Ek","pictureAt":null,"role":"member","createdAt":1767000000000}]})"));
  fake.route("GET", org + "/issue-labels", Reply::json(200, R"({"labels":[]})"));
  fake.route("GET", org + "/projects", Reply::json(200, R"({"projects":[],"next":null})"));
  fake.route("GET", org + "/lead-tags", Reply::json(200, R"({"tags":[]})"));
  fake.route("GET", org + "/company-tags", Reply::json(200, R"({"tags":[]})"));
  for (const int number : {7, long_issue})
    fake.route("GET", org + "/issues/is" + std::to_string(number) + "/comments", Reply::json(200, R"({"comments":[],"next":null})"));
  fake.route("GET", org + "/issues/is" + std::to_string(long_issue) + "/pulls", Reply::json(200, R"({"pulls":[],"problem":null})"));
  route_org_strategy(fake, "o1",
                     json{{"strategy", full_strategy()},
                          {"version", {{"id", "v3"}, {"number", 3}, {"savedBy", "u1"}, {"savedAt", 1767000000000}}}}
                         .dump(),
                     full_strategy().dump());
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
  // The two typed-in issues as the server keeps them: a save (PUT) changes the stored record and
  // answers it, a later time its own; a read answers what is stored.
  struct Stored {
    std::mutex lock;
    std::map<std::string, json> issues;
  };
  auto stored = std::make_shared<Stored>();
  for (const int number : {7, long_issue}) stored->issues[org + "/issues/is" + std::to_string(number)] = issue(number);
  // Pages of the lists, as the server reads them: from an offset, a limit at a time.
  fake.handle(org + "/issues", [stored](const Recorded& r) {
    if (const auto path = r.target.substr(0, r.target.find('?')); stored->issues.contains(path)) {
      const std::lock_guard held(stored->lock);
      json& record = stored->issues.at(path);
      if (r.method == "PUT") {
        const auto change = json::parse(r.body);
        for (const auto& [key, value] : change.items())
          if (record.contains(key)) record[key] = value;
        record["updatedAt"] = record["updatedAt"].get<long long>() + 1;
      }
      return Reply::json(200, record.dump());
    }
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
  const char* read;  // an expression: how many of its rows it has read so far
};
const List lead_list{"leads", "the lead list of 10,000", "document.querySelector('[data-list-header]')?.closest('.overflow-auto')", "[data-lead]",
                     "document.querySelector('[data-list]')?.dataset.loaded"};
const List review_list{"review", "To review of 10,000", "document.querySelector('[role=listbox][aria-label=\"To review\"]')?.parentElement", "[role=option]",
                       "document.querySelector('[role=listbox][aria-label=\"To review\"]')?.dataset.count"};
const List issue_list{"issues", "All issues of 2,000", "document.querySelector('[role=list][aria-label=Issues]')?.parentElement", "[data-issue]",
                      "document.querySelector('[role=list][aria-label=Issues]')?.dataset.count"};
const List stream_list{"stream", "a pull request's stream of 5,000 files", "document.querySelector('[data-stream]')", "[data-line]", "0"};

Rect rect_of(const json& r) {
  return {int(r["x"].get<double>()), int(r["y"].get<double>()), int(r["width"].get<double>()),
          int(r["height"].get<double>())};
}

// Scrolls the box 200 pixels a frame (a fast fling) for the span, turning back at either end. Beside
// each frame's time from the one before, how many rows the list had read by then (`read`).
std::string scroll_script(const std::string& box, const std::string& read = "0") {
  return "const box = " + box + "; window.benchScrolled = false; let down = 1;"
         "const started = performance.now(), until = started + " + std::to_string(std::chrono::milliseconds(scroll_span).count() + 400) + ";"
         "window.benchMoves = 0; window.benchSeconds = 0; window.benchGaps = []; window.benchRead = []; let last = null;"
         "const step = (now) => { if (now > until) { window.benchScrolled = true; window.benchSeconds = (now - started) / 1000; return; }"
         "  if (last !== null) { window.benchGaps.push(now - last); window.benchRead.push(Number(" + read + " ?? 0)); } last = now;"
         "  const at = box.scrollTop; box.scrollTop += down * 200; if (box.scrollTop === at) down = -down; else window.benchMoves++;"
         "  requestAnimationFrame(step); };"
         "requestAnimationFrame(step); return true;";
}

// The page's own frames, as the time from one animation frame to the next while it scrolled. The
// page's clock reads whole milliseconds, so a frame on time at 16.7 ms reads 16 or 17: only one read as
// 18 or more is surely late.
struct Gaps {
  double median = 0;
  double over_a_frame = 0;  // the share read over 16.7 ms
  double surely_late = 0;   // the share read over 17.5 ms
  double over_25 = 0;       // the share over 25 ms: a frame missed
  int arrivals = 0;         // frames before which a page of rows arrived
  int late_arriving = 0;    // frames surely late that came as a page arrived, or the one after
};

Gaps gaps_of(WebDriver& page) {
  auto gaps = page.script("return window.benchGaps;").get<std::vector<double>>();
  const auto read = page.script("return window.benchRead;").get<std::vector<double>>();
  Gaps g;
  if (gaps.empty()) return g;
  // A page handled between two frames holds the second back: its count of rows read has changed.
  const auto arrived = [&](std::size_t i) { return i >= 1 && i < read.size() && read[i] != read[i - 1]; };
  for (std::size_t i = 0; i < gaps.size(); ++i) {
    if (arrived(i)) ++g.arrivals;
    if (gaps[i] > 17.5 && (arrived(i) || (i >= 1 && arrived(i - 1)))) ++g.late_arriving;
  }
  std::sort(gaps.begin(), gaps.end());
  g.median = gaps[gaps.size() / 2];
  const auto share = [&](double ms) {
    return double(gaps.end() - std::upper_bound(gaps.begin(), gaps.end(), ms)) / double(gaps.size());
  };
  g.over_a_frame = share(1000.0 / 60);
  g.surely_late = share(17.5);
  g.over_25 = share(25);
  if (std::getenv("WINDOW_DEBUG")) {
    std::map<long, int> by_ms;
    for (const double gap : gaps) ++by_ms[std::lround(gap)];
    std::printf("    from one frame to the next, by the millisecond:");
    for (const auto& [ms, n] : by_ms) std::printf(" %ld ms %d,", ms, n);
    std::printf("\n");
  }
  return g;
}

struct Pair {
  double page = 0, floor = 0;
  double page_moves = 0, floor_moves = 0;  // the page's own count: its frames that moved the box
  Gaps page_gaps, floor_gaps;
};

// The list's frames a second, then its floor's: as many plain rows of its rows' height in an unstyled
// box over it, of the same place and size, scrolled alike.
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
    page.script(scroll_script(list.box, list.read));
    pair.page = changes_a_second(grab, scroll_span);
    eventually([&] { return page.script("return window.benchScrolled === true;") == true; }, 20s);
    pair.page_moves = page.script("return window.benchMoves / window.benchSeconds;").get<double>();
    pair.page_gaps = gaps_of(page);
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
    pair.floor_gaps = gaps_of(page);
  }
  page.script("document.getElementById('bench-floor').remove(); return true;");
  return pair;
}

// Puts the caret at the start of the text of the element the expression finds and answers the
// rectangle around it.
Rect caret_area(WebDriver& page, const std::string& element) {
  const auto at = page.script(
      "const el = " + element + "; el.focus();"
      "if (el.setSelectionRange) { try { el.setSelectionRange(0, 0); } catch { /* an email field has no caret to set: the click puts it */ } el.scrollTop = 0; const r = el.getBoundingClientRect(); const s = getComputedStyle(el);"
      "  return {x: r.left + parseFloat(s.paddingLeft) + parseFloat(s.borderLeftWidth), y: r.top + parseFloat(s.paddingTop) + parseFloat(s.borderTopWidth), width: 40, height: parseFloat(s.lineHeight) || 20}; }"
      "const walk = document.createTreeWalker(el, NodeFilter.SHOW_TEXT); const first = walk.nextNode();"
      "const range = document.createRange(); range.setStart(first ?? el, 0); range.collapse(true);"
      "const sel = getSelection(); sel.removeAllRanges(); sel.addRange(range);"
      "const r = range.getBoundingClientRect(); return {x: r.left, y: r.top, width: 40, height: r.height || 20};");
  Rect r = rect_of(at);
  return {std::max(0, r.x - 4), std::max(0, r.y - 2), r.width + 8, r.height + 4};
}

// Until the rectangle has shown the same for 50 ms: the page may say a change is painted before the
// display shows it, and a change still on its way would be timed as the next key's.
void until_still(Grabber& grab) {
  auto last = grab.look();
  auto since = Clock::now();
  while (Clock::now() - since < 50ms) {
    std::this_thread::sleep_for(200us);
    const auto now = grab.look();
    if (now != last) since = Clock::now();
    last = now;
  }
}

// What follows each timed key: Home, leaving it in the text, or Backspace, taking it back.
enum class Then { home, back };

// Each key's delay to the screen; `held` waits until the window holds the keyboard, `painted` until
// the page has drawn a key's change (then the display is waited on too).
std::vector<double> key_delays(Keyboard& keys, unsigned long window, Rect area, const std::function<void()>& held,
                               const std::function<void()>& painted, Then then = Then::home, int count = keys_per_field) {
  Grabber grab(window, area);
  const auto settle = [&] {
    painted();
    until_still(grab);
  };
  // Just right of the first character's left edge: the click puts the caret before it.
  keys.click(window, area.x + 5, area.y + area.height / 2);
  held();
  settle();
  std::vector<double> delays;
  for (int k = 0; k < count; ++k) {
    if (auto took = keys.press(grab)) delays.push_back(*took);
    settle();
    if (then == Then::home)
      keys.home();
    else
      keys.back();
    settle();
  }
  if (std::getenv("WINDOW_DEBUG")) {
    std::fprintf(stderr, "keys at %d,%d %dx%d:", area.x, area.y, area.width, area.height);
    for (double d : delays) std::fprintf(stderr, " %.0f", d);
    std::fprintf(stderr, "\n");
  }
  return delays;
}

// Whether WINDOW_PARTS (all when unset) names the part: "lists", "keys", "gates", or "floor" (of the
// keys, only the descriptions beside a plain ProseMirror, in their rooms and alone).
bool measures(std::string_view part) {
  const char* parts = std::getenv("WINDOW_PARTS");
  return !parts || std::string_view(parts).find(part) != std::string_view::npos;
}

// Whether the floor part types in the descriptions "room" or "alone" (both when WINDOW_FLOOR_IN is
// unset): either half alone fits a short quiet spell.
bool floor_in(std::string_view where) {
  const char* in = std::getenv("WINDOW_FLOOR_IN");
  return !in || where == in;
}

// A key's delays to the screen, at the median and the 95th percentile.
struct Delays {
  double p50 = 0, p95 = 0;
};

Delays delays_of(const std::vector<double>& delays) { return {percentile(delays, 0.5), percentile(delays, 0.95)}; }

// CPU in milliseconds: the window's web processes', the main thread's of them (where the page's
// script, style and layout run), and the program's own.
struct Cpu {
  double web = 0, thread = 0, main = 0;
  // Of the main thread's, what ran from just before the save the last key set going (600 ms after it)
  // to the end: the save, the reads it sets off and what they draw.
  double after_the_save = 0;
  // The web processes' other threads' (the script engine's compilers and the collector's helpers, the
  // queue that receives the program's messages, any painting threads): web less thread, as a sum of
  // the live threads would lose what the engine's pool threads ran before they ended.
  double others = 0;
  Cpu operator-(const Cpu& o) const {
    return {web - o.web, thread - o.thread, main - o.main, after_the_save - o.after_the_save, others - o.others};
  }
  Cpu operator/(double n) const { return {web / n, thread / n, main / n, after_the_save / n, others / n}; }
};

// The CPU a key took, each round's and their median: from the first key until all the keys set
// going was done, less what the same time took with no key just before, over the keys.
struct KeyCpu {
  std::vector<Cpu> rounds;
  Cpu median;
};

// An editor's keys, and those of a plain text area and of a plain editable block of the same text over
// it on the same page: the block shows what the engine's own editing of a document costs; and those of
// a small text area of one short line on the same page, the floor of a key anywhere on it.
struct EditorKeys {
  Delays editor, text_area, editable, small_text_area;
  // The editor and a plain ProseMirror of its document in its place (web/tests/plain-prosemirror.js),
  // in turns: to the screen, and their CPU a key.
  Delays in_turns, prosemirror;
  KeyCpu cpu, prosemirror_cpu;
};

struct KeyFigures {
  EditorKeys description, long_description, strategy;
  EditorKeys description_alone, long_description_alone;  // out of any room
  Delays empty_page;       // a text area of 1,000 characters
  Delays empty_page_long;  // one holding the long description
  Delays empty_text_area;  // an empty one, each key its first
};

// A gate's field, empty (its first key) and holding text, each beside a plain text area of the same
// text laid over it on the same page.
struct FieldKeys {
  Delays first, first_text_area, typed, typed_text_area;
};

struct GateFigures {
  FieldKeys email, password, code, org_name;
};

// The whole of one run in the application's window: each list's frames beside its floor, then keys in
// each editor and in a plain text area on the same page; then keys in the gates' fields.
struct Run {
  Pair leads, review, issues, stream;
  KeyFigures keys;
  GateFigures gates;
};

std::string page_text_of(WebDriver& page) {
  auto text = page.page_text();
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text.substr(0, 600);
}

const std::string plain_prosemirror =
    slurp(std::filesystem::path(QUORVEL_BENCH_SOURCE_DIR) / "web/tests/plain-prosemirror.js");

// WINDOW_KEY_ROUNDS (5) rounds of each side.
const int rounds = std::getenv("WINDOW_KEY_ROUNDS") ? std::atoi(std::getenv("WINDOW_KEY_ROUNDS")) : 5;
constexpr int keys_a_round = 10;  // to the screen, each side
constexpr int cpu_keys = 30;      // each side, a round
// Keys as a quick typist presses them; once the last is in, what they set going (the report after
// the frame, the room's batch, the save 600 ms after the last key and the read after it) ends well
// within the wait.
constexpr auto key_gap = 100ms;
constexpr auto after_the_keys = 2500ms;

double median_of(std::vector<double> values) { return percentile(std::move(values), 0.5); }

// The window's web processes (the engine's, below the program) and the program.
struct Processes {
  std::vector<int> web;
  int main = 0;
  Cpu cpu() const {
    Cpu sum{0, 0, cpu_ms_of(main)};
    for (const int pid : web) {
      sum.web += cpu_ms_of(pid);
      sum.thread += thread_cpu_ms_of(pid, pid);
    }
    sum.others = sum.web - sum.thread;
    return sum;
  }
};

Processes processes_of(WebDriver& page) {
  Processes found{processes_below(page.program_pid(), "WebKitWebProces"), page.program_pid()};
  if (found.web.empty()) throw std::runtime_error("the window's web process was not found");
  return found;
}

// The CPU of `cpu_keys` keys pressed `key_gap` apart, to the end of what they set going, less the
// same time's with no key just before it, over the keys. `click` puts the caret in the field.
Cpu cpu_a_key(Keyboard& keys, const Processes& processes, const std::function<void()>& click, const std::function<void()>& before,
              const std::function<void()>& after) {
  click();
  const auto span = cpu_keys * key_gap + after_the_keys;
  const auto idle = processes.cpu();
  std::this_thread::sleep_for(span);
  const auto at = processes.cpu();
  before();
  const auto start = Clock::now();
  for (int k = 0; k < cpu_keys; ++k) {
    std::this_thread::sleep_until(start + k * key_gap);
    keys.type();
  }
  const auto save_at = (cpu_keys - 1) * key_gap + 550ms;
  std::this_thread::sleep_until(start + save_at);
  const auto before_the_save = processes.cpu();
  std::this_thread::sleep_until(start + span);
  const auto done = processes.cpu();
  after();
  auto cpu = ((done - at) - (at - idle)) / cpu_keys;
  const double share = std::chrono::duration<double>(span - save_at) / std::chrono::duration<double>(span);
  cpu.after_the_save = ((done.thread - before_the_save.thread) - (at.thread - idle.thread) * share) / cpu_keys;
  return cpu;
}

// With WINDOW_PROFILE naming a script (web/tests/task-times.js), the script is run in the page before
// the keys whose CPU is counted, in the editor and in the plain ProseMirror (with the editor's element,
// or the plain view, in `window.__profEditor`), and `window.__prof.dump()` printed after them.
std::string profile_script() {
  const char* path = std::getenv("WINDOW_PROFILE");
  return path ? slurp(path) : std::string();
}

// The editor the expression finds and a plain ProseMirror of its document put in its place, in turns
// and in both orders, repeated: each key's delay to the screen, then the CPU a key of each.
void beside_plain_prosemirror(WebDriver& page, Keyboard& keys, unsigned long window, const std::string& editor,
                              const std::function<void()>& held, const char* name, EditorKeys& figures) {
  const auto settle = [&] { page.painted(); };
  const std::string plain = "document.querySelector('#plain-prosemirror .ProseMirror')";
  const auto put = [&] {
    page.script(plain_prosemirror + " plainProseMirror.put(" + editor + "); return true;");
    page.painted();
  };
  const auto take = [&] {
    page.script("window.plainProseMirror?.take(); return true;");
    page.painted();
  };
  const auto processes = processes_of(page);
  const auto profile = profile_script();
  std::vector<double> in_turns, prosemirror;
  // Before each CPU count: the caret at the start of the text, held, and what the keys before left
  // to do done.
  const auto click_in = [&](const std::string& element) {
    return [&, element] {
      const Rect area = caret_area(page, element);
      keys.click(window, area.x + 5, area.y + area.height / 2);
      held();
      settle();
      std::this_thread::sleep_for(after_the_keys);
    };
  };
  const auto nothing = [] {};
  for (int round = 0; round < rounds; ++round) {
    for (const bool floor : {round % 2 == 1, round % 2 == 0}) {
      if (floor) put();
      const auto element = floor ? plain : editor;
      const auto delays = key_delays(keys, window, caret_area(page, element), held, settle, Then::home, keys_a_round);
      (floor ? prosemirror : in_turns).insert((floor ? prosemirror : in_turns).end(), delays.begin(), delays.end());
      const bool profiled = !profile.empty();
      const std::string profiled_editor = floor ? "{editor: {view: window.plainProseMirror.view}}" : editor;
      const auto cpu = cpu_a_key(
          keys, processes, click_in(element),
          profiled ? std::function<void()>([&] { page.script("window.__profEditor = " + profiled_editor + "; " + profile + " return true;"); }) : nothing,
          profiled ? std::function<void()>([&] {
            std::fprintf(stderr, "%s%s: %s\n", name, floor ? " (plain ProseMirror)" : "", page.script("return window.__prof.dump();").dump().c_str());
          })
                   : nothing);
      (floor ? figures.prosemirror_cpu : figures.cpu).rounds.push_back(cpu);
      if (floor) take();
    }
  }
  figures.in_turns = delays_of(in_turns);
  figures.prosemirror = delays_of(prosemirror);
  for (auto* cpu : {&figures.cpu, &figures.prosemirror_cpu}) {
    const auto median = [&](double Cpu::*of) {
      std::vector<double> values;
      for (const auto& one : cpu->rounds) values.push_back(one.*of);
      return median_of(values);
    };
    cpu->median = {median(&Cpu::web), median(&Cpu::thread), median(&Cpu::main), median(&Cpu::after_the_save),
                   median(&Cpu::others)};
  }
  if (std::getenv("WINDOW_DEBUG"))
    std::fprintf(stderr, "%s: %s\n", name, page.script("const el = " + editor + "; return el.innerText.slice(0, 60);").dump().c_str());
}

// Keys in the editor the expression finds, then in a plain text area holding `text` laid over it.
EditorKeys keys_beside_a_text_area(WebDriver& page, Keyboard& keys, unsigned long window, const std::string& editor,
                                   const std::string& text, const char* name) {
  const auto settle = [&] { page.painted(); };
  const auto held = [&] {
    if (!eventually([&] { return page.script("return document.hasFocus();") == true; }, 20s))
      throw std::runtime_error("the window never held the keyboard");
  };
  // The page hears the keys it is given, for the figures of a key's way in.
  page.script("if (!window.benchKeys) { window.benchKeys = []; document.addEventListener('keydown', (e) => {"
              " if (e.key !== 'Home') window.benchKeys.push(performance.timeOrigin + performance.now()); }, true); }"
              " window.benchKeys.length = 0; return true;");
  const auto way_in = [&](const std::string& field) {
    const auto pressed = keys.take_pressed();
    const auto heard = page.script("return window.benchKeys.splice(0);");
    if (!std::getenv("WINDOW_DEBUG")) return;
    std::fprintf(stderr, "%s: %zu keys pressed, %zu heard; press to keydown:", field.c_str(), pressed.size(), heard.size());
    for (std::size_t k = 0; k < std::min(pressed.size(), heard.size()); ++k) std::fprintf(stderr, " %.0f", heard[k].get<double>() - pressed[k]);
    std::fprintf(stderr, "\n");
  };
  keys.take_pressed();
  EditorKeys figures;
  figures.editor = delays_of(key_delays(keys, window, caret_area(page, editor), held, settle));
  way_in(name);
  if (std::getenv("WINDOW_DEBUG"))
    std::fprintf(stderr, "%s: %s\n", name, page.script("const el = " + editor + "; return {editable: el.isContentEditable, active: document.activeElement === el || el.contains(document.activeElement), text: el.innerText.slice(0, 40), length: el.innerText.length};").dump().c_str());
  // Over the editor, as high as it is but within the window.
  const auto floor_keys = [&](const std::string& make, const std::string& what, bool small = false) {
    const std::string size = small ? "const width = 300; const height = 80;"
                                   : "const width = r.width; const height = Math.min(Math.max(120, r.height), Math.max(120, innerHeight - r.top - 8));";
    page.script("const el = " + editor + "; const r = el.getBoundingClientRect(); const t = " + make + ";"
                "t.id = 'bench-text';" + size +
                "t.style.cssText = 'position:absolute;z-index:2147483647;overflow:auto;white-space:pre-wrap;background:#fff;left:' + r.left +"
                " 'px;top:' + r.top + 'px;width:' + width + 'px;height:' + height + 'px';"
                "document.body.append(t); return true;");
    page.painted();
    const auto delays = delays_of(key_delays(keys, window, caret_area(page, "document.getElementById('bench-text')"), held, settle));
    way_in(std::string(name) + "'s " + what);
    if (std::getenv("WINDOW_DEBUG"))
      std::fprintf(stderr, "%s: %s\n", what.c_str(), page.script("const t = document.getElementById('bench-text'); return (t.value ?? t.textContent).slice(0, 40);").dump().c_str());
    page.script("document.getElementById('bench-text').remove(); return true;");
    return delays;
  };
  figures.text_area = floor_keys("document.createElement('textarea'); t.value = " + json(text).dump(), "text area");
  figures.editable = floor_keys("document.createElement('div'); t.contentEditable = 'true'; t.textContent = " + json(text).dump(),
                                "editable block");
  figures.small_text_area = floor_keys("document.createElement('textarea'); t.value = 'Payroll for small firms'", "small text area", true);
  beside_plain_prosemirror(page, keys, window, editor, held, name, figures);
  return figures;
}

// Keys in the editor the expression finds beside a plain ProseMirror of its document alone.
EditorKeys keys_beside_plain_prosemirror(WebDriver& page, Keyboard& keys, unsigned long window, const std::string& editor,
                                         const char* name) {
  const auto held = [&] {
    if (!eventually([&] { return page.script("return document.hasFocus();") == true; }, 20s))
      throw std::runtime_error("the window never held the keyboard");
  };
  EditorKeys figures;
  beside_plain_prosemirror(page, keys, window, editor, held, name, figures);
  return figures;
}

// Opens the item's room with this window as its keeper, once the page asks for it.
void keep_the_room(FakeApi& fake, const json& item) {
  if (!eventually([&] { return asked_to_open(fake, item); }, 30s))
    throw std::runtime_error("the room of " + item.dump() + " was never asked for");
  fake.ws_send(opened_as_keeper(item));
}

// The editable field of the label, once it holds its text (the Markdown's own marks are not drawn).
std::string loaded_editor(WebDriver& page, const std::string& label, std::size_t at_least) {
  const std::string editor =
      "document.querySelector(" + json("[role=textbox][aria-label=" + json(label).dump() + "][contenteditable=true]").dump() + ")";
  // The editor stands in a still copy of itself until it has loaded.
  page.wait_for("//*[@role='textbox' and @aria-label=" + json(label).dump() + " and @contenteditable='true']", 60s);
  if (!eventually([&] { return page.script("return " + editor + "?.textContent.length ?? 0;").get<std::size_t>() >= at_least; }, 60s))
    throw std::runtime_error(label + " never showed its text");
  page.painted();
  return editor;
}

// The application's window signed in to the fake's org, once it shows its sidebar; and its window.
std::pair<std::unique_ptr<WebDriver>, unsigned long> signed_in_window(FakeApi& fake, TempHome& home, const std::string& log) {
  signed_in_home(home, fake, {.token = "tok-b", .org = "o1"});
  no_blinking(home);
  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  auto page = std::make_unique<WebDriver>(quorvel_executable(), std::vector<std::string>{}, engine_env(home.env()), shots / log);
  page->wait_for("//nav[@aria-label='Sidebar']", 60s);
  if (!eventually([&] { return shown_window(page->program_pid()).has_value(); }, 30s))
    throw std::runtime_error("the window never showed");
  const unsigned long window = shown_window(page->program_pid())->id;
  return {std::move(page), window};
}

// Whether the list shows at least that many rows, within a minute.
bool list_ready(WebDriver& page, const List& list, int at_least) {
  return eventually([&] {
    return page.script(std::string("const box = ") + list.box + "; return box ? box.querySelectorAll('" + list.row +
                       "').length : 0;").get<int>() >= at_least;
  }, 60s);
}

// Opens the issue of that number from All issues at its top; in its room, kept by this window, when
// `room` is set.
void open_issue(WebDriver& page, FakeApi& fake, int number, bool room) {
  page.script(std::string("const box = ") + issue_list.box + "; box.scrollTop = 0; return true;");
  page.painted();
  const auto n = std::to_string(number);
  page.click(page.wait_for("//*[@data-issue='" + n + "']//button[starts-with(normalize-space(.), 'Issue " + n + ":')]", 30s));
  if (room) keep_the_room(fake, {{"kind", "issue"}, {"id", "is" + n}});
}

// Back to All issues through the trail's first name.
void back_to_the_list(WebDriver& page) {
  if (!eventually([&] {
        return page.script(std::string("if (") + issue_list.box + ") return true;"
                           " document.querySelector('nav[aria-label=\"Where you are\"] button')?.click(); return false;") == true;
      }, 30s) ||
      !list_ready(page, issue_list, 5))
    throw std::runtime_error("All issues never showed again: " + page_text_of(page));
}

const std::string description_label = "The issue's description";

// Keys in both descriptions edited alone, out of any room (the account is none of the org's
// members), each beside a plain ProseMirror of its document.
void run_alone(Keyboard& keys, KeyFigures& figures) {
  FakeApi fake;
  route_everything(fake, false);
  TempHome home;
  auto [driver, window] = signed_in_window(fake, home, "window-screen-alone.driver.log");
  WebDriver& page = *driver;
  page.click(page.wait_for(sidebar_row("Work")));
  page.click(page.wait_for(sidebar_row("All issues")));
  if (!list_ready(page, issue_list, 5)) throw std::runtime_error("All issues never showed: " + page_text_of(page));
  open_issue(page, fake, 7, false);
  figures.description_alone = keys_beside_plain_prosemirror(
      page, keys, window, loaded_editor(page, description_label, description().size() / 2), "the description of 1,000 alone");
  back_to_the_list(page);
  open_issue(page, fake, long_issue, false);
  figures.long_description_alone = keys_beside_plain_prosemirror(
      page, keys, window, loaded_editor(page, description_label, long_description_size / 2), "the description of 50,000 alone");
}

Run run_in_window(Keyboard& keys) {
  FakeApi fake;
  route_everything(fake);
  TempHome home;
  auto [driver, window] = signed_in_window(fake, home, "window-screen.driver.log");
  WebDriver& page = *driver;
  const auto ready = [&](const List& list, int at_least) { return list_ready(page, list, at_least); };
  Run run;
  const bool lists = measures("lists"), typing = measures("keys");

  if (!lists && !typing) {
    page.click(page.wait_for(sidebar_row("Work")));
    page.click(page.wait_for(sidebar_row("All issues")));
    if (!ready(issue_list, 5)) throw std::runtime_error("All issues never showed: " + page_text_of(page));
    open_issue(page, fake, 7, true);
    run.keys.description = keys_beside_plain_prosemirror(
        page, keys, window, loaded_editor(page, description_label, description().size() / 2), "the description of 1,000");
    back_to_the_list(page);
    open_issue(page, fake, long_issue, true);
    run.keys.long_description = keys_beside_plain_prosemirror(
        page, keys, window, loaded_editor(page, description_label, long_description_size / 2), "the description of 50,000");
    return run;
  }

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

  open_issue(page, fake, 7, true);
  if (typing) {
    const auto editor = loaded_editor(page, description_label, description().size() / 2);
    page.click(page.wait_for("//*[@role='textbox' and @aria-label=\"The issue's description\" and @contenteditable='true']", 30s));
    page.painted();
    run.keys.description = keys_beside_a_text_area(page, keys, window, editor, description(), "the description of 1,000");
  }

  page.click(page.wait_for("//*[@data-pull='northwind/site#118']//button[normalize-space(.)='northwind/site#118']", 30s));
  if (lists) {
    if (!ready(stream_list, 5)) throw std::runtime_error("the pull request's stream never showed: " + page_text_of(page));
    run.stream = frames_of(page, window, stream_list, files_total * 6);
  }
  if (!typing) return run;

  // Back to the list, then the issue whose description is long.
  back_to_the_list(page);
  open_issue(page, fake, long_issue, true);
  const auto long_editor = loaded_editor(page, description_label, long_description_size / 2);
  run.keys.long_description = keys_beside_a_text_area(page, keys, window, long_editor, long_description(), "the description of 50,000");

  page.click(page.wait_for(sidebar_row("Content")));
  page.click(page.wait_for(sidebar_row("Strategy")));
  keep_the_room(fake, {{"kind", "org-strategy"}, {"id", "o1"}});
  // Every field of every section drawn, the one-liner among them.
  if (!eventually([&] { return page.script("return document.querySelectorAll('[data-page-editor]').length > 250 && !document.querySelector(\"[aria-label='Loading the editor']\");") == true; }, 120s))
    throw std::runtime_error("the strategy's sections never all showed: " + page_text_of(page));
  const std::string one_liner = "Payroll for small firms, done in minutes";
  const auto strategy_editor = loaded_editor(page, "One-liner", one_liner.size());
  run.keys.strategy = keys_beside_a_text_area(page, keys, window, strategy_editor, one_liner, "the strategy's one-liner");
  return run;
}

// Keys in the gate's field of that label, each taken back with Backspace (the invitation code holds
// five digits at most): first into the field left empty, so that each is a field's first key, then
// into the field holding `text` with the caret at its start. Each beside a plain text area of the same
// size and text laid over it on the same page.
FieldKeys keys_in_a_field(WebDriver& page, Keyboard& keys, unsigned long window, const std::string& label,
                          const std::string& text) {
  const auto input = page.wait_for(WebDriver::input_labelled(label));
  const std::string field = "[...document.querySelectorAll('label')].find((l) => l.textContent.trim() === " +
                            json(label).dump() + ").control";
  const auto settle = [&] { page.painted(); };
  const auto held = [&] {
    if (!eventually([&] { return page.script("return document.hasFocus();") == true; }, 20s))
      throw std::runtime_error("the window never held the keyboard");
  };
  const auto in_field = [&] { return delays_of(key_delays(keys, window, caret_area(page, field), held, settle, Then::back)); };
  const auto in_text_area = [&](const std::string& holding) {
    page.script("const r = (" + field + ").getBoundingClientRect(); const t = document.createElement('textarea');"
                "t.id = 'bench-text'; t.value = " + json(holding).dump() + ";"
                "t.style.cssText = 'position:absolute;z-index:2147483647;margin:0;resize:none;background:#fff;left:' + r.left +"
                " 'px;top:' + r.top + 'px;width:' + r.width + 'px;height:' + r.height + 'px';"
                "document.body.append(t); return true;");
    page.painted();
    const auto delays = delays_of(key_delays(keys, window, caret_area(page, "document.getElementById('bench-text')"), held, settle, Then::back));
    page.script("document.getElementById('bench-text').remove(); return true;");
    return delays;
  };
  page.painted();
  FieldKeys figures;
  figures.first = in_field();
  figures.first_text_area = in_text_area("");
  page.type(input, text);
  page.painted();
  figures.typed = in_field();
  figures.typed_text_area = in_text_area(text);
  return figures;
}

// The gates of a first start: signing in (its email and password), the invitation code, and, once
// signed in, naming the org.
GateFigures run_gates(Keyboard& keys) {
  FakeApi fake;
  const std::string ann = R"({"id":"u1","email":"ann@example.com","name":"Ann Lee","pictureAt":null})";
  fake.route("POST", "/v1/sessions", Reply::json(200, R"({"token":"t-1","user":)" + ann + R"(,"orgId":null})"));
  fake.route("GET", "/v1/me", Reply::json(200, ann));
  fake.route("GET", "/v1/orgs", Reply::json(200, R"({"orgs":[]})"));
  TempHome home;
  write_dev_config(home, {.api = fake.origin(), .github = fake.origin(), .updates = fake.origin() + "/updates/latest.json"});
  no_blinking(home);
  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, engine_env(home.env()), shots / "window-screen-gates.driver.log");
  page.wait_for(WebDriver::input_labelled("Email"), 60s);
  if (!eventually([&] { return shown_window(page.program_pid()).has_value(); }, 30s))
    throw std::runtime_error("the window never showed");
  const unsigned long window = shown_window(page.program_pid())->id;
  GateFigures figures;
  figures.email = keys_in_a_field(page, keys, window, "Email", "ann@example.com");
  figures.password = keys_in_a_field(page, keys, window, "Password", "correct horse");
  page.click(page.find(WebDriver::button("Have an invitation code? Create an account")));
  figures.code = keys_in_a_field(page, keys, window, "Invitation code", "482");
  page.click(page.find(WebDriver::button("Already have an account? Sign in")));
  page.type(page.wait_for(WebDriver::input_labelled("Email")), "ann@example.com");
  page.type(page.find(WebDriver::input_labelled("Password")), "correct horse");
  page.click(page.find(WebDriver::button("Sign in")));
  page.wait_for("//h1[normalize-space()='Name your org']", 30s);
  figures.org_name = keys_in_a_field(page, keys, window, "Org name", "Northwind Studio");
  return figures;
}

// A plain text area on an empty page in a bare WebKitGTK window of the same engine.
Delays keys_on_an_empty_page(Keyboard& keys, const std::optional<std::string>& text = std::nullopt, Then then = Then::home) {
  TempHome home;
  no_blinking(home);
  ProcessOptions options;
  options.env = engine_env(home.env());
  std::vector<std::string> args{"--text-area"};
  if (text) {
    const auto file = home.path() / "text";
    std::ofstream(file, std::ios::binary) << *text;
    args.push_back(file.string());
  }
  Child bare(QUORVEL_BARE_WINDOW, args, options);
  std::optional<XWindowInfo> shown;
  eventually([&] {
    for (const auto& w : windows_of(bare.pid()))
      if (w.viewable && shows_more_than_one_colour(w.id)) shown = w;
    return shown.has_value();
  }, 60s);
  if (!shown) throw std::runtime_error("the bare window never showed its text area");
  // The bare page puts its text area at 100, 100 with the caret at its start. It has no driver to
  // ask whether a key was painted: only the display is waited on.
  const Rect area{100 - 2, 100 - 2, 48, 26};
  const auto settle = [] {};
  // No driver to ask: the first key, once drawn, shows the window holds the keyboard.
  const auto held = [&] {
    Keyboard first;
    Grabber grab(shown->id, area);
    first.click(shown->id, area.x + 5, area.y + area.height / 2);
    for (int tries = 0; tries < 10 && !first.press(grab); ++tries) {
    }
    // An empty text area is left empty again.
    if (text && text->empty()) {
      first.clear();
      until_still(grab);
    }
  };
  const auto delays = key_delays(keys, shown->id, area, held, settle, then);
  bare.kill();
  return delays_of(delays);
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
        const bool floor = measures("keys") || measures("floor");
        if (measures("lists") || measures("keys") || (floor && floor_in("room"))) run = run_in_window(keys);
        if (floor && floor_in("alone")) run_alone(keys, run.keys);
        if (measures("gates")) run.gates = run_gates(keys);
        if (measures("keys") || measures("gates")) run.keys.empty_page = keys_on_an_empty_page(keys);
        if (measures("gates")) run.keys.empty_text_area = keys_on_an_empty_page(keys, std::string(), Then::back);
        if (measures("keys")) run.keys.empty_page_long = keys_on_an_empty_page(keys, long_description());
      } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
      }
      const auto line = [](const char* name, const Pair& p) {
        std::printf("  %-42s %6.1f frames/s, plain rows %6.1f: %.2fx (the page's own frames that scrolled: %.1f/s, %.1f/s;"
                    " from one to the next, median %.1f ms, %.1f %% over 16.7 ms, %.1f %% over 17.5 ms (%d of them as a page"
                    " arrived, of %d pages), %.1f %% over 25 ms; plain rows' median %.1f ms, %.1f %%, %.1f %%, %.1f %%)\n",
                    name, p.page, p.floor, p.page / std::max(0.1, p.floor), p.page_moves, p.floor_moves, p.page_gaps.median,
                    100 * p.page_gaps.over_a_frame, 100 * p.page_gaps.surely_late, p.page_gaps.late_arriving,
                    p.page_gaps.arrivals, 100 * p.page_gaps.over_25,
                    p.floor_gaps.median, 100 * p.floor_gaps.over_a_frame, 100 * p.floor_gaps.surely_late,
                    100 * p.floor_gaps.over_25);
      };
      std::printf("run %d of %d, %s; load %s before, %s after\n", n, runs, mode.c_str(), before.c_str(), load().c_str());
      if (measures("lists")) {
        line(lead_list.name, run.leads);
        line(issue_list.name, run.issues);
        line(review_list.name, run.review);
        line(stream_list.name, run.stream);
      }
      const auto& k = run.keys;
      const auto ratio = [](double a, double b) { return a / std::max(0.1, b); };
      // Each text area beside an empty page's holding as much text.
      const auto keys_line = [&](const char* name, const EditorKeys& e, const Delays& empty) {
        std::printf("  a key to the screen in %-28s p50 %6.1f ms, p95 %6.1f ms; a small text area on the same page p50 %6.1f ms, "
                    "p95 %6.1f ms: %.2fx (p95 %.2fx); a text area of the same text p50 %6.1f ms, p95 %6.1f ms: %.2fx "
                    "(p95 %.2fx); text area / empty page %.2fx (p95 %.2fx); a plain editable block p50 %.1f ms, p95 %.1f ms\n",
                    name, e.editor.p50, e.editor.p95, e.small_text_area.p50, e.small_text_area.p95,
                    ratio(e.editor.p50, e.small_text_area.p50), ratio(e.editor.p95, e.small_text_area.p95), e.text_area.p50,
                    e.text_area.p95, ratio(e.editor.p50, e.text_area.p50), ratio(e.editor.p95, e.text_area.p95),
                    ratio(e.text_area.p50, empty.p50), ratio(e.text_area.p95, empty.p95), e.editable.p50, e.editable.p95);
      };
      // Each editor beside a plain ProseMirror of its document in its place, in turns: to the screen
      // (target: at most 1.2 times), and the CPU a key (target: at most 1.5 times).
      const auto beside_line = [&](const char* name, const EditorKeys& e) {
        if (e.cpu.rounds.empty()) return;
        const auto rounds_of = [](const KeyCpu& cpu, double Cpu::*of) {
          std::string out;
          char one[32];
          for (const auto& v : cpu.rounds) {
            std::snprintf(one, sizeof one, "%s%.2f", out.empty() ? "" : ", ", v.*of);
            out += one;
          }
          return out;
        };
        std::printf("  %-40s to the screen p50 %6.1f ms, p95 %6.1f ms; a plain ProseMirror in its place p50 %6.1f ms, p95 %6.1f ms:"
                    " %.2fx (p95 %.2fx)\n",
                    name, e.in_turns.p50, e.in_turns.p95, e.prosemirror.p50, e.prosemirror.p95, ratio(e.in_turns.p50, e.prosemirror.p50),
                    ratio(e.in_turns.p95, e.prosemirror.p95));
        const auto cpu_line = [&](const char* what, double Cpu::*of) {
          std::printf("  %-40s %s CPU a key %.2f ms (rounds %s), a plain ProseMirror's %.2f ms (%s): %.2fx\n", "", what,
                      e.cpu.median.*of, rounds_of(e.cpu, of).c_str(), e.prosemirror_cpu.median.*of, rounds_of(e.prosemirror_cpu, of).c_str(),
                      e.cpu.median.*of / std::max(0.01, e.prosemirror_cpu.median.*of));
        };
        cpu_line("the web process's", &Cpu::web);
        cpu_line("its main thread's", &Cpu::thread);
        cpu_line("its main thread's, from the save on,", &Cpu::after_the_save);
        cpu_line("its other threads'", &Cpu::others);
        cpu_line("the program's", &Cpu::main);
      };
      if (measures("keys") || measures("floor")) {
        beside_line("the description of 1,000, in its room", k.description);
        beside_line("the description of 50,000, in its room", k.long_description);
        beside_line("the description of 1,000, alone", k.description_alone);
        beside_line("the description of 50,000, alone", k.long_description_alone);
        if (measures("keys")) beside_line("the strategy's one-liner, in its room", k.strategy);
      }
      if (measures("keys")) {
        keys_line("the description of 1,000", k.description, k.empty_page);
        keys_line("the description of 50,000", k.long_description, k.empty_page_long);
        keys_line("the strategy's one-liner", k.strategy, k.empty_page);
        std::printf("  a key to the screen in a text area on an empty page: p50 %.1f ms, p95 %.1f ms; holding the long "
                    "description: p50 %.1f ms, p95 %.1f ms\n",
                    k.empty_page.p50, k.empty_page.p95, k.empty_page_long.p50, k.empty_page_long.p95);
      }
      // Each gate's field beside a text area over it and the empty page's text area, the floor: a
      // field's first key beside an empty one's.
      const auto gate_line = [&](const char* name, const FieldKeys& f) {
        const auto one = [&](const char* what, const Delays& field, const Delays& over, const char* floor_name, const Delays& floor) {
          std::printf("  %s %-28s p50 %6.1f ms, p95 %6.1f ms; a text area over it p50 %6.1f ms, p95 %6.1f ms; %s "
                      "p50 %.1f ms, p95 %.1f ms: %.2fx (p95 %.2fx)",
                      what, name, field.p50, field.p95, over.p50, over.p95, floor_name, floor.p50, floor.p95,
                      ratio(field.p50, floor.p50), ratio(field.p95, floor.p95));
        };
        one("a first key to the screen in", f.first, f.first_text_area, "an empty text area on the empty page", k.empty_text_area);
        std::printf("; the empty page's text area of text: %.2fx (p95 %.2fx)\n", ratio(f.first.p50, k.empty_page.p50),
                    ratio(f.first.p95, k.empty_page.p95));
        one("a key to the screen in      ", f.typed, f.typed_text_area, "the empty page's text area of text", k.empty_page);
        std::printf("\n");
      };
      if (measures("gates")) {
        const auto& g = run.gates;
        gate_line("the sign-in gate's Email", g.email);
        gate_line("the sign-in gate's Password", g.password);
        gate_line("the invitation code", g.code);
        gate_line("the org's name", g.org_name);
      }
      std::fflush(stdout);
    }
  }
}
BENCHMARK(BM_window_on_screen)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quorvel::testing
