// The page's own work per key in the application's window (WebKitGTK, driven by WebKitWebDriver):
// the same measure as the page's benchmarks in Chromium (web/tests/key-watch.js, injected here),
// in the strategy's one-liner and in an issue's description of 1,000 and 50,000 characters, each
// beside a plain text area added to the same page. Keys go in one at a time, each once the frame
// after the one before it was drawn. Needs the test display (DISPLAY) and WebKitWebDriver; only the
// API server is a fake.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/marked_text.hpp"
#include "support/fake_api.hpp"
#include "support/live.hpp"
#include "support/process.hpp"
#include "support/status_server.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"
#include "support/webdriver.hpp"

namespace quorvel::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

constexpr int keys = 40;

const std::string key_watch = slurp(std::filesystem::path(QUORVEL_BENCH_SOURCE_DIR) / "web/tests/key-watch.js");

void route_org(FakeApi& fake) {
  fake.route("GET", "/v1/me", Reply::json(200, R"({"id":"u1","email":"ann@example.com","name":"Ann Lee","pictureAt":null})"));
  fake.route("GET", "/v1/orgs", Reply::json(200, R"({"orgs":[{"id":"o1","name":"Northwind Studio","role":"admin"}]})"));
  fake.route("GET", "/v1/orgs/o1/members",
             Reply::json(200, R"({"members":[{"userId":"u1","email":"ann@example.com","name":"Ann Lee","pictureAt":null,)"
                              R"("role":"admin","createdAt":1767000000000}]})"));
  route_status(fake, "o1");
  // Rooms open on the change stream; the benchmark answers each as its keeper.
  fake.websocket("/v1/orgs/o1/changes", WsScript{});
}

// The median and 95th percentile of the keys' own work, and the median from the key down to the
// frame after it laid out (the wait for that frame included), in milliseconds.
struct Worked {
  double median = 0;
  double p95 = 0;
  double to_frame = 0;
};

// Types `keys` keys into the element, each once the one before it was drawn, and sums them up.
Worked type_keys(WebDriver& page, const std::string& element) {
  page.script(key_watch + " return null;");
  for (int i = 0; i < keys; ++i) {
    page.type(element, "x");
    eventually([&] { return page.script("return window.worked.length;").get<int>() > i; }, 30s, 1ms);
  }
  const auto got = page.script(
      "const at = (list, q) => { const sorted = [...list].sort((a, b) => a - b); return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * q))]; };"
      " return [at(window.worked, 0.5), at(window.worked, 0.95), at(window.keystrokes, 0.5)];");
  return {got[0].get<double>(), got[1].get<double>(), got[2].get<double>()};
}

// The same keys in a plain text area added to the page, then taken away.
Worked plain_typing(WebDriver& page) {
  page.script(
      "const area = document.createElement('textarea'); area.id = 'plain-typing';"
      " area.style.cssText = 'position: fixed; inset: auto 0 0 auto; width: 300px; height: 80px; z-index: 99999';"
      " document.body.append(area); area.focus(); return null;");
  page.painted();
  auto worked = type_keys(page, page.wait_for("//textarea[@id='plain-typing']"));
  page.script("document.getElementById('plain-typing')?.remove(); return null;");
  return worked;
}

// Puts the caret at the end of the focused editor once it has the focus.
void caret_at_end(WebDriver& page, const std::string& element, const std::string& label) {
  page.click(element);
  eventually([&] { return page.script("return document.activeElement?.getAttribute('aria-label') ?? null;") == label; }, 20s);
  page.script("const s = getSelection(); s.selectAllChildren(document.activeElement); s.collapseToEnd(); return null;");
  page.painted();
}

void report(benchmark::State& state, const Worked& editor, const Worked& plain) {
  state.counters["own_work_median_ms"] = editor.median;
  state.counters["own_work_p95_ms"] = editor.p95;
  state.counters["plain_text_area_median_ms"] = plain.median;  // the floor, same page and run
  state.counters["plain_text_area_p95_ms"] = plain.p95;
  state.counters["median_over_plain"] = plain.median > 0 ? editor.median / plain.median : 0;  // target: at most 1.5
  state.counters["to_frame_median_ms"] = editor.to_frame;
  state.counters["plain_to_frame_median_ms"] = plain.to_frame;
}

std::unique_ptr<WebDriver> signed_in_window(FakeApi& fake, TempHome& home, const std::string& log) {
  signed_in_home(home, fake, {.token = "tok-k", .org = "o1"});
  const auto folder = screenshot_folder();
  std::filesystem::create_directories(folder);
  auto page = std::make_unique<WebDriver>(quorvel_executable(), std::vector<std::string>{}, home.env(), folder / log);
  page->wait_for("//nav[@aria-label='Sidebar']", 60s);
  return page;
}

void BM_a_key_in_the_strategys_one_liner(benchmark::State& state) {
  if (!webdriver_available()) return state.SkipWithError("needs a display and WebKitWebDriver");
  for (auto _ : state) {
    FakeApi fake;
    route_org(fake);
    route_org_strategy(fake, "o1",
                       R"({"strategy":{"positioning":{"oneLiner":"Payroll for small firms","category":"Payroll software",)"
                       R"("alternatives":[],"differentiators":[]}},"version":{"id":"v3","number":3,"savedBy":"u1","savedAt":1767000000000}})");
    TempHome home;
    auto window = signed_in_window(fake, home, "window-key-work-strategy.driver.log");
    WebDriver& page = *window;
    page.click(page.wait_for(sidebar_row("Content")));
    page.click(page.wait_for(sidebar_row("Strategy")));
    const json room = {{"kind", "org-strategy"}, {"id", "o1"}};
    if (!eventually([&] { return asked_to_open(fake, room); }, 30s)) return state.SkipWithError("the strategy's room was never asked for");
    fake.ws_send(opened_as_keeper(room));
    const auto field = page.wait_for("//*[@role='textbox' and @aria-label='One-liner' and @contenteditable='true']", 30s);
    caret_at_end(page, field, "One-liner");
    const auto editor = type_keys(page, field);
    report(state, editor, plain_typing(page));
  }
}
BENCHMARK(BM_a_key_in_the_strategys_one_liner)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_a_key_in_an_issues_description(benchmark::State& state) {
  if (!webdriver_available()) return state.SkipWithError("needs a display and WebKitWebDriver");
  const auto size = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    FakeApi fake;
    route_org(fake);
    json shown = {{"id", "is2"},         {"number", 2},
                  {"title", "Plan the launch"},
                  {"description", marked_text(size)},
                  {"status", "todo"},    {"priority", "none"},
                  {"assigneeId", nullptr}, {"dueOn", nullptr},
                  {"labels", json::array()}, {"parent", nullptr},
                  {"project", nullptr},  {"ideas", json::array()},
                  {"subIssues", {{"done", 0}, {"total", 0}}},
                  {"createdBy", "u1"},   {"startedAt", nullptr},
                  {"completedAt", nullptr}, {"createdAt", 1767000000000},
                  {"updatedAt", 1767000000000}};
    fake.route("GET", "/v1/orgs/o1/issues", Reply::json(200, json{{"issues", json::array({shown})}, {"next", nullptr}}.dump()));
    fake.route("GET", "/v1/orgs/o1/issue-labels", Reply::json(200, R"({"labels":[]})"));
    fake.route("GET", "/v1/orgs/o1/projects", Reply::json(200, R"({"projects":[],"next":null})"));
    fake.route("GET", "/v1/orgs/o1/issues/is2", Reply::json(200, shown.dump()));
    fake.route("GET", "/v1/orgs/o1/issues/is2/comments", Reply::json(200, R"({"comments":[],"next":null})"));
    fake.route("GET", "/v1/orgs/o1/issues/is2/pulls", Reply::json(200, R"({"pulls":[],"problem":null})"));
    fake.route("PUT", "/v1/orgs/o1/issues/is2", Reply::json(200, shown.dump()));
    TempHome home;
    auto window = signed_in_window(fake, home, "window-key-work-issue.driver.log");
    WebDriver& page = *window;
    page.click(page.wait_for(sidebar_row("Work")));
    page.click(page.wait_for(sidebar_row("All issues")));
    page.click(page.wait_for("//*[@data-issue='2']//button[normalize-space(.)='Plan the launch']", 30s));
    const json room = {{"kind", "issue"}, {"id", "is2"}};
    if (!eventually([&] { return asked_to_open(fake, room); }, 30s)) return state.SkipWithError("the issue's room was never asked for");
    fake.ws_send(opened_as_keeper(room));
    const std::string label = "The issue's description";
    const auto body = page.wait_for("//*[@role='textbox' and @aria-label=\"" + label + "\" and @contenteditable='true']", 30s);
    // Drawn once the editor holds most of its characters (the Markdown's own marks are not drawn).
    eventually([&] {
      return page.script("return document.querySelector(\"[aria-label=\\\"The issue's description\\\"]\").textContent.length;")
                 .get<std::size_t>() > size / 2;
    }, 60s);
    caret_at_end(page, body, label);
    const auto editor = type_keys(page, body);
    report(state, editor, plain_typing(page));
  }
}
BENCHMARK(BM_a_key_in_an_issues_description)->Arg(1000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel::testing
