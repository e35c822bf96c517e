// The real executable's window, driven by WebDriver through the sidebar like a member: Content ›
// Strategy shows the fake server's org strategy and an admin's edit of its one-liner reaches the
// server as the draft's save, and filling its examples keeps the focus with them; Work › All issues
// lists the server's issues by status, "New issue" (each chip with its icon) creates one there, and an
// issue's page labels the ideas it carries out. Only the API server is a fake.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "support/fake_api.hpp"
#include "support/live.hpp"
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

const char* const members = R"({"members":[{"userId":"u1","email":"ann@example.com","name":"Ann Lee","pictureAt":null,)"
                            R"("role":"admin","createdAt":1767000000000},{"userId":"u2","email":"bo@example.com",)"
                            R"("name":"Bo Diaz","pictureAt":null,"role":"member","createdAt":1767000000000}]})";

const char* const org_strategy =
    R"({"strategy":{"positioning":{"oneLiner":"Payroll for small firms","category":"Payroll software",)"
    R"("alternatives":[],"differentiators":[]},"style":{"avoid":["synergy"]}},)"
    R"("version":{"id":"v3","number":3,"savedBy":"u1","savedAt":1767000000000}})";

void route_org(FakeApi& fake) {
  fake.route("GET", "/v1/me", Reply::json(200, R"({"id":"u1","email":"ann@example.com","name":"Ann Lee","pictureAt":null})"));
  fake.route("GET", "/v1/orgs", Reply::json(200, R"({"orgs":[{"id":"o1","name":"Northwind Studio","role":"admin"}]})"));
  fake.route("GET", "/v1/orgs/o1/members", Reply::json(200, members));
  route_status(fake, "o1");
}

// The window once its sidebar shows the status; none when the sidebar does not.
std::unique_ptr<WebDriver> signed_in_window(const TempHome& home, const std::filesystem::path& log) {
  std::filesystem::create_directories(log.parent_path());
  auto page = std::make_unique<WebDriver>(quorvel_executable(), std::vector<std::string>{}, home.env(), log);
  page->wait_for("//nav[@aria-label='Sidebar']", 60s);
  std::string sidebar;
  if (sidebar_shows_the_status(*page, sidebar)) return page;
  ADD_FAILURE() << sidebar;
  return nullptr;
}

// The org and its strategy. The strategy is edited in its shared room: the change stream takes the
// page's "open" and the test answers it, this window being the room's keeper.
void serve_org_strategy(FakeApi& fake, const std::string& strategy) {
  route_org(fake);
  route_org_strategy(fake, "o1", strategy);
  fake.websocket("/v1/orgs/o1/changes", WsScript{});
}

// A window signed in to the org whose strategy the fake serves, on Content › Strategy opened from the
// sidebar, this window the keeper of its shared room, once the strategy is shown.
struct StrategyWindow {
  FakeApi fake;
  TempHome home;
  std::unique_ptr<WebDriver> window;
};

void open_org_strategy(StrategyWindow& opened, const std::string& strategy, const std::string& log) {
  serve_org_strategy(opened.fake, strategy);
  signed_in_home(opened.home, opened.fake, {.token = "tok-w", .org = "o1"});
  opened.window = signed_in_window(opened.home, screenshot_folder() / log);
  ASSERT_TRUE(opened.window);
  WebDriver& page = *opened.window;
  page.click(page.wait_for(sidebar_row("Content")));
  page.click(page.wait_for(sidebar_row("Strategy")));
  page.wait_for("//h1[normalize-space(.)=\"The org's strategy\"]");
  const json room = {{"kind", "org-strategy"}, {"id", "o1"}};
  ASSERT_TRUE(eventually([&] { return asked_to_open(opened.fake, room); }, 20s));
  opened.fake.ws_send(opened_as_keeper(room));
  page.wait_for("//p[normalize-space(.)=\"The org's strategy, above every member's · Version 3\"]");
}

TEST(WorkViewsWindow, shows_the_org_strategy_and_saves_an_admins_edit_as_the_draft) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  StrategyWindow opened;
  open_org_strategy(opened, org_strategy, "work-views-window.driver.log");
  if (HasFatalFailure()) return;
  FakeApi& fake = opened.fake;
  WebDriver& page = *opened.window;
  const auto shots = screenshot_folder();
  const auto one_liner = page.wait_for("//*[@role='textbox' and @aria-label='One-liner']");
  ASSERT_TRUE(eventually([&] { return page.script("return document.querySelector(\"[aria-label='One-liner']\").textContent;") == "Payroll for small firms"; }, 10s));
  page.wait_for("//nav[@aria-label='Whose strategy']//button[contains(normalize-space(.),'Bo Diaz')]");

  // Tiptap takes the focus a moment after the click: the caret goes to the end once it has it.
  page.click(one_liner);
  ASSERT_TRUE(eventually([&] { return page.script("return document.activeElement?.getAttribute('aria-label') ?? null;") == "One-liner"; }, 10s));
  page.script("const s = getSelection(); s.selectAllChildren(document.activeElement); s.collapseToEnd(); return null;");
  page.painted();
  page.type(one_liner, ", in minutes");

  std::string saved = "(no save)";
  ASSERT_TRUE(eventually([&] {
    auto saves = requests_to(fake, "PUT", "/v1/orgs/o1/strategy/draft");
    if (saves.empty()) return false;
    saved = json::parse(saves.back().body)["positioning"]["oneLiner"].dump();
    return saved == R"("Payroll for small firms, in minutes")";
  }, 20s)) << "last saved: " << saved << "; the field holds: "
           << page.script("return document.querySelector(\"[aria-label='One-liner']\").textContent;");
  const auto sent = json::parse(requests_to(fake, "PUT", "/v1/orgs/o1/strategy/draft").back().body);
  EXPECT_EQ(sent["positioning"]["category"], "Payroll software");
  EXPECT_EQ(sent["style"]["avoid"], json::array({"synergy"}));
  EXPECT_EQ(requests_to(fake, "PUT", "/v1/orgs/o1/strategy/draft").back().header("authorization"), "Bearer tok-w");
  page.wait_for("//*[@role='status' and normalize-space(.)='Saved as a draft, not published yet']");
  EXPECT_EQ(failure_toasts(page), std::vector<std::string>{});

  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "work-views-strategy.png"));
}

// The add button goes once the list is full: the focus stays with the examples, in the new one, and
// the view stays where the member was rather than going up to its heading.
TEST(WorkViewsWindow, filling_the_strategys_examples_leaves_the_focus_in_the_new_one_and_the_view_where_it_was) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  json strategy = json::parse(org_strategy);
  for (int i = 1; i <= 9; ++i) {
    strategy["strategy"]["examples"].push_back({{"refId", nullptr},
                                                {"text", "Post " + std::to_string(i)},
                                                {"verdict", "good"},
                                                {"pillarId", nullptr},
                                                {"why", "Because " + std::to_string(i)}});
  }
  StrategyWindow opened;
  open_org_strategy(opened, strategy.dump(), "work-views-examples.driver.log");
  if (HasFatalFailure()) return;
  WebDriver& page = *opened.window;
  const auto shots = screenshot_folder();

  // A part of the form away from the view is not drawn, and the driver does not take it into view.
  const auto add = page.wait_for("//section[@aria-label='Examples']//button[normalize-space(.)='Add an example']");
  page.script(R"(
    const add = [...document.querySelectorAll("section[aria-label='Examples'] button")].find((b) => b.textContent.trim() === 'Add an example');
    add.scrollIntoView({ block: 'center' });
    return null;)");
  page.painted();
  page.click(add);
  // How many examples there are, which holds the focus (from one; 0 for none), whether the view is
  // still scrolled away from its top, and whether the add button is there.
  const char* const where = R"(
    const part = document.querySelector("section[aria-label='Examples']");
    const rows = [...part.querySelectorAll('.drawn-near')];
    let box = part.parentElement;
    while (box && !/(auto|scroll)/.test(getComputedStyle(box).overflowY)) box = box.parentElement;
    return { rows: rows.length, focused: rows.findIndex((row) => row.contains(document.activeElement)) + 1,
             scrolled: (box?.scrollTop ?? 0) > 0,
             adds: [...part.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Add an example') };)";
  json seen;
  ASSERT_TRUE(eventually(
      [&] {
        seen = page.script(where);
        return seen == json{{"rows", 10}, {"focused", 10}, {"scrolled", true}, {"adds", false}};
      },
      20s))
      << seen.dump() << "; the focus on "
      << page.script("return document.activeElement?.outerHTML.slice(0, 120) ?? null;");
  EXPECT_EQ(failure_toasts(page), std::vector<std::string>{});
  EXPECT_TRUE(page.screenshot(shots / "work-views-examples.png"));
}

json issue(int number, const std::string& title, const std::string& status) {
  return {{"id", "is" + std::to_string(number)},
          {"number", number},
          {"title", title},
          {"description", nullptr},
          {"status", status},
          {"priority", "none"},
          {"assigneeId", nullptr},
          {"dueOn", nullptr},
          {"labels", json::array()},
          {"parent", nullptr},
          {"project", nullptr},
          {"ideas", json::array()},
          {"subIssues", {{"done", 0}, {"total", 0}}},
          {"createdBy", "u1"},
          {"startedAt", nullptr},
          {"completedAt", nullptr},
          {"createdAt", 1767000000000},
          {"updatedAt", 1767000000000}};
}

TEST(WorkViewsWindow, lists_all_issues_by_status_and_creates_a_new_one) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  FakeApi fake;
  route_org(fake);
  const json listed = json::array({issue(3, "Ship the careers page", "done"), issue(1, "Plan the launch week", "backlog"),
                                   issue(2, "Write the hiring post", "in-progress")});
  fake.route("GET", "/v1/orgs/o1/issues", Reply::json(200, json{{"issues", listed}, {"next", nullptr}}.dump()));
  fake.route("GET", "/v1/orgs/o1/issue-labels", Reply::json(200, R"({"labels":[]})"));
  fake.route("GET", "/v1/orgs/o1/projects", Reply::json(200, R"({"projects":[],"next":null})"));
  fake.route("POST", "/v1/orgs/o1/issues", Reply::json(200, issue(4, "Book the photographer", "backlog").dump()));
  // The page of #2, which carries out two ideas.
  auto second = issue(2, "Write the hiring post", "in-progress");
  second["ideas"] = json::array({{{"id", "i1"}, {"title", "Hiring plan"}}, {{"id", "i2"}, {"title", "Why we hire now"}}});
  fake.route("GET", "/v1/orgs/o1/issues/is2", Reply::json(200, second.dump()));
  fake.route("GET", "/v1/orgs/o1/issues/is2/comments", Reply::json(200, R"({"comments":[],"next":null})"));
  fake.route("GET", "/v1/orgs/o1/issues/is2/pulls", Reply::json(200, R"({"pulls":[],"problem":null})"));
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-w", .org = "o1"});
  const auto shots = screenshot_folder();
  auto window = signed_in_window(home, shots / "work-views-issues.driver.log");
  ASSERT_TRUE(window);
  WebDriver& page = *window;

  page.click(page.wait_for(sidebar_row("Work")));
  page.click(page.wait_for(sidebar_row("All issues")));
  // All issues asks for every status, where My issues, shown first, names its own.
  ASSERT_TRUE(eventually([&] {
    const auto all = fake.requests();
    return std::ranges::any_of(all, [](const Recorded& r) {
      return r.method == "GET" && r.target.starts_with("/v1/orgs/o1/issues?") && r.target.find("status=") == std::string::npos;
    });
  }, 10s));
  page.wait_for("//*[@data-issue='3']");
  EXPECT_EQ(page.script("return [...document.querySelectorAll('[data-group]')].map((g) => g.getAttribute('data-group') + ' ' + "
                        "[...g.querySelectorAll('[data-issue]')].map((r) => r.getAttribute('data-issue')).join(','));"),
            json::array({"backlog 1", "in-progress 2", "done 3"}));
  page.wait_for("//*[@data-group='in-progress']//*[normalize-space(.)='Write the hiring post']");
  // A row's pickers show a mark alone: each is named by what the mark stands for, then what it is for.
  EXPECT_EQ(page.script(R"(return [...document.querySelectorAll("[data-issue='2'] button[aria-haspopup]")])"
                        R"(.map((b) => b.getAttribute('aria-label'));)"),
            json::array({"No priority, Priority", "In Progress, Status", "Assignee"}));

  page.click(page.wait_for("//button[normalize-space(.)='New issue']"));
  page.wait_for("//*[@role='dialog']//h2[normalize-space(.)='New issue']");
  // Every empty chip of the dialog draws its icon, Add assignee as its neighbours.
  const auto assignee = page.wait_for("//*[@role='dialog']//button[@aria-label='Add assignee, Assignee' and normalize-space(.)='Add assignee']");
  (void)assignee;
  page.painted();
  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "work-views-new-issue.png"));
  EXPECT_EQ(page.script("return [...document.querySelectorAll('[role=dialog] button[aria-label]')]"
                        // A chip is named by what it shows, then what it is for.
                        ".map((b) => [b.getAttribute('aria-label').split(', ').at(-1), b])"
                        ".filter(([name]) => ['Status', 'Priority', 'Assignee', 'Labels', 'Due date', 'Project'].includes(name))"
                        ".map(([name, b]) => name + ' ' + b.querySelectorAll('svg, [role=img]').length);"),
            json::array({"Status 1", "Priority 1", "Assignee 1", "Labels 1", "Due date 1", "Project 1"}));
  const auto title = page.wait_for("//*[@role='dialog']//*[@role='textbox' and @aria-label='Issue title']");
  page.click(title);
  ASSERT_TRUE(eventually([&] { return page.script("return document.activeElement?.getAttribute('aria-label') ?? null;") == "Issue title"; }, 10s));
  page.painted();
  page.type(title, "Book the photographer");
  ASSERT_TRUE(eventually([&] { return page.script("return document.querySelector(\"[aria-label='Issue title']\")?.textContent ?? null;") == "Book the photographer"; }, 10s));
  page.click(page.wait_for("//*[@role='dialog']//button[normalize-space(.)='Create issue']"));
  page.wait_for("//*[normalize-space(.)='#4 created']", 20s);

  const auto created = requests_to(fake, "POST", "/v1/orgs/o1/issues");
  ASSERT_EQ(created.size(), 1u);
  const auto body = json::parse(created[0].body);
  // All issues' default status, and nothing the dialog left empty.
  EXPECT_EQ(body, json::parse(R"({"title":"Book the photographer","status":"backlog","priority":"none","labelIds":[]})"));
  EXPECT_EQ(created[0].header("authorization"), "Bearer tok-w");
  EXPECT_EQ(page.script("return document.querySelectorAll(\"[role='dialog']\").length;"), 0);
  EXPECT_EQ(failure_toasts(page), std::vector<std::string>{});

  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "work-views-issues.png"));

  // The ideas #2 carries out are labelled as the properties above them are.
  page.click(page.wait_for("//*[@data-issue='2']//button[normalize-space(.)='Write the hiring post']"));
  page.wait_for("//aside[@aria-label=\"The issue's properties\"]//button[normalize-space(.)='Why we hire now']", 30s);
  page.painted();
  EXPECT_TRUE(page.screenshot(shots / "work-views-issue-page.png"));
  EXPECT_EQ(page.script("const aside = document.querySelector('aside[aria-label=\"The issue\\'s properties\"]');"
                        " return [...aside.querySelectorAll('h2, h3')].map((h) => h.textContent);"),
            json::array({"Properties", "Ideas it carries out"}));
  EXPECT_EQ(failure_toasts(page), std::vector<std::string>{});
}

}  // namespace
}  // namespace quorvel::testing
