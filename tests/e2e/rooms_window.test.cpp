// The real executable's window, driven by WebDriver: the trail keeps its order while the agent's
// panel opens and closes over an issue's pull request, and shared texts wait on rooms that the fake
// API server's change stream holds back: an issue's title and description and a skill's SKILL.md
// show as last saved, read-only, with nothing to save until the room answers. Only the API server
// is a fake.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "support/fake_api.hpp"
#include "support/live.hpp"
#include "support/process.hpp"
#include "support/skill_server.hpp"
#include "support/status_server.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"
#include "support/webdriver.hpp"
#include "support/work_records.hpp"
#include "support/x11_probe.hpp"

namespace quorvel::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

const std::string org = "/v1/orgs/o1";
const char* const opening = "Opening for shared editing\xE2\x80\xA6";
const char* const unavailable = "Shared editing is not available right now: the text is read-only until it reconnects.";

json issue() { return issue_record("is2", 2, "Write the hiring post", "Start from the **team**, then the role."); }

json pull() { return pull_record({"A careers page", "careers", "a1b2c3", 1, 0, 1}); }

// An org of one member, Ada, with one issue linked to one pull request, and nothing else in it.
void route_org(FakeApi& fake) {
  route_status(fake, "o1", StatusAnswers{});
  fake.route("GET", "/v1/me", Reply::json(200, R"({"id":"u1","email":"ada@a.io","name":"Ada","pictureAt":null})"));
  fake.route("GET", "/v1/orgs", Reply::json(200, R"({"orgs":[{"id":"o1","name":"Northwind","role":"admin"}]})"));
  fake.route("GET", org + "/members",
             Reply::json(200, R"({"members":[{"userId":"u1","email":"ada@a.io","name":"Ada","pictureAt":null,)"
                              R"("role":"admin","createdAt":1767000000000}]})"));
  fake.route("GET", org + "/issues", Reply::json(200, json{{"issues", {issue()}}, {"next", nullptr}}.dump()));
  fake.route("GET", org + "/issues/is2", Reply::json(200, issue().dump()));
  fake.route("GET", org + "/issues/is2/comments", Reply::json(200, R"({"comments":[],"next":null})"));
  fake.route("GET", org + "/issue-labels", Reply::json(200, R"({"labels":[]})"));
  fake.route("GET", org + "/projects", Reply::json(200, R"({"projects":[],"next":null})"));
  fake.route("GET", org + "/ideas", Reply::json(200, R"({"ideas":[],"next":null})"));
  const json linked = {{"repositoryId", "r1"}, {"owner", "northwind"}, {"name", "site"}, {"number", 118},
                       {"linkedBy", "u1"},     {"linkedAt", 1767000000000}, {"pull", pull()}};
  fake.route("GET", org + "/issues/is2/pulls", Reply::json(200, json{{"pulls", {linked}}, {"problem", nullptr}}.dump()));
  fake.route("GET", org + "/repositories/r1/pulls/118/diffs", Reply::json(200, R"({"diffs":[]})"));
  fake.route("GET", org + "/repositories/r1/pulls/118/files",
             Reply::json(200, R"({"headSha":"a1b2c3","baseSha":"d4e5f6","files":[{"path":"careers.md","status":"added",)"
                              R"("additions":1,"deletions":0,"patch":"@@ -0,0 +1,1 @@\n+We are hiring.","previous":null}],)"
                              R"("truncated":false})"));
  fake.route("GET", org + "/repositories/r1/pulls/118/annotations", Reply::json(200, R"({"annotations":[]})"));
  fake.route("GET", org + "/chats", Reply::json(200, R"({"chats":[]})"));
}


// The names of the trail, in order.
json trail(WebDriver& page) {
  return page.script("return [...document.querySelectorAll(\"nav[aria-label='Where you are'] bdi\")].map((n) => n.textContent);");
}

// What a shared field shows and whether it can be typed in.
json field(WebDriver& page, const std::string& label) {
  return page.script("const box = document.querySelector(\"[role=textbox][aria-label=\\\"" + label + "\\\"]\");"
                     "return box ? {text: box.innerText, readOnly: box.getAttribute('aria-readonly'),"
                     " editable: box.getAttribute('contenteditable'), opacity: Number(getComputedStyle(box).opacity),"
                     " frame: getComputedStyle(box).outlineStyle} : null;");
}

std::string notes(WebDriver& page) {
  return page.script("return [...document.querySelectorAll('[data-room-note]')].map((n) => n.textContent).join('\\n');")
      .get<std::string>();
}

TEST(RoomsWindow, the_trail_keeps_the_issue_before_its_pull_request_while_the_agent_panel_opens_and_closes) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  FakeApi fake;
  route_org(fake);
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-t", .org = "o1"});
  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, home.env(), shots / "rooms-window-trail.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);

  page.click(page.wait_for(sidebar_row("Work")));
  page.click(page.wait_for(sidebar_row("All issues")));
  page.click(page.wait_for("//*[@data-issue='2']//button[normalize-space(.)='Write the hiring post']"));
  page.click(page.wait_for("//*[@data-pull='northwind/site#118']//button[normalize-space(.)='northwind/site#118']", 30s));
  page.wait_for("//*[@data-view='pull-review']", 30s);
  const json opened = {"Work", "All issues", "#2 Write the hiring post", "northwind/site#118"};
  ASSERT_TRUE(eventually([&] { return trail(page) == opened; }, 20s)) << trail(page).dump();

  // Ctrl-J, held down with the letter, then released, on the footer's button.
  const auto agent = page.wait_for("//footer//button");
  page.type(agent, std::string("\xEE\x80\x89") + "j" + "\xEE\x80\x80");
  page.wait_for("//footer//button[@aria-pressed='true']", 20s);
  page.wait_for("//*[@role='textbox' and @aria-label='Message the Quorvel agent']", 30s);
  page.painted();
  EXPECT_EQ(trail(page), opened);
  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "rooms-window-trail.png"));

  page.type(page.wait_for("//footer//button"), std::string("\xEE\x80\x89") + "j" + "\xEE\x80\x80");
  page.wait_for("//footer//button[@aria-pressed='false']", 20s);
  page.painted();
  EXPECT_EQ(trail(page), opened);
}

TEST(RoomsWindow, held_rooms_show_the_saved_texts_read_only_and_offer_no_save_until_they_open) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  FakeApi fake;
  route_org(fake);
  SkillServer skills(fake, "o1");
  const auto writing = skill_record("writing", "v1");
  skills.list({writing});
  skills.archive(writing, skill_archive("writing"));
  // The change stream takes every "open" and answers none until the test does.
  fake.websocket(org + "/changes", WsScript{});
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-r", .org = "o1"});
  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, home.env(), shots / "rooms-window-held.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);
  ASSERT_TRUE(eventually([&] { return fake.ws_open() == 1; }, 20s));

  // The issue's page: its title and description as saved, framed at full contrast, read-only, and why.
  page.click(page.wait_for(sidebar_row("Work")));
  page.click(page.wait_for(sidebar_row("All issues")));
  page.click(page.wait_for("//*[@data-issue='2']//button[normalize-space(.)='Write the hiring post']"));
  const json item = {{"kind", "issue"}, {"id", "is2"}};
  ASSERT_TRUE(eventually([&] { return asked_to_open(fake, item); }, 20s));
  page.wait_for("//*[@role='textbox' and @aria-label=\"The issue's description\"]", 30s);
  EXPECT_TRUE(eventually([&] { return notes(page) == opening; }, 20s)) << notes(page);
  page.painted();
  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "rooms-window-issue-opening.png"));
  for (const auto& [label, text] : {std::pair{"The issue's title", "Write the hiring post"},
                                     std::pair{"The issue's description", "Start from the team, then the role."}}) {
    const auto shown = field(page, label);
    ASSERT_TRUE(shown.is_object()) << label;
    EXPECT_EQ(shown["text"].get<std::string>().find(text), 0u) << shown.dump();
    EXPECT_EQ(shown["readOnly"], "true") << label;
    EXPECT_NE(shown["editable"], "true") << label;
    EXPECT_EQ(shown["opacity"], 1.0) << label;
    EXPECT_EQ(shown["frame"], "dashed") << label;
  }

  // Ten seconds on, still without an answer, it says shared editing is away.
  EXPECT_TRUE(eventually([&] { return notes(page) == unavailable; }, 60s)) << notes(page);
  page.painted();
  EXPECT_TRUE(page.screenshot(shots / "rooms-window-issue-unavailable.png"));

  // The answer: the keeper fills the room from the record, and the same text can be typed in.
  fake.ws_send(opened_as_keeper(item));
  EXPECT_TRUE(eventually([&] { return field(page, "The issue's title")["editable"] == "true"; }, 20s)) << field(page, "The issue's title").dump();
  EXPECT_EQ(field(page, "The issue's title")["text"].get<std::string>().find("Write the hiring post"), 0u);
  EXPECT_TRUE(eventually([&] { return notes(page).empty(); }, 20s)) << notes(page);

  // The skill's dialog: SKILL.md as loaded, read-only, and its Save not offered.
  page.click(page.wait_for(sidebar_row("Settings")));
  page.click(page.wait_for(sidebar_row("Skills")));
  page.click(page.wait_for("//button[normalize-space()='writing']"));
  page.wait_for("//textarea[@aria-label='SKILL.md']");
  const json skill = {{"kind", "skill"}, {"id", "id-writing"}};
  ASSERT_TRUE(eventually([&] { return asked_to_open(fake, skill); }, 20s));
  const auto value = [&] { return page.script("return document.querySelector(\"textarea[aria-label='SKILL.md']\").value;"); };
  const std::string save = "//*[@role='dialog']//button[normalize-space()='Save']";
  page.wait_for(save);
  EXPECT_TRUE(eventually([&] { return notes(page) == opening; }, 20s)) << notes(page);
  page.painted();
  EXPECT_TRUE(page.screenshot(shots / "rooms-window-skill-opening.png"));
  EXPECT_TRUE(eventually([&] { return value() == skill_md("writing"); }, 20s)) << value().dump();
  EXPECT_EQ(page.script("return document.querySelector(\"textarea[aria-label='SKILL.md']\").readOnly;"), true);
  EXPECT_FALSE(page.enabled(page.find(save)));

  fake.ws_send(opened_as_keeper(skill));
  ASSERT_TRUE(eventually([&] { return page.script("return document.querySelector(\"textarea[aria-label='SKILL.md']\").readOnly;") == false; }, 20s));
  EXPECT_EQ(value(), skill_md("writing"));
  EXPECT_FALSE(page.enabled(page.find(save)));
  EXPECT_EQ(fake.count("PUT", org + "/skills/writing"), 0u);
}

}  // namespace
}  // namespace quorvel::testing
