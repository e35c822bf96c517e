// The real executable's window, driven by WebDriver, editing an issue's description with another
// member who is played from outside (web/tests/other-member.mjs) through the fake API server's change
// stream: the member in the window presses Tab on a list item while the other deletes across the
// item it goes under, the two changes meeting in a list with no item left. The window keeps the item,
// goes on sharing, and tells its member nothing. Only the API server is a fake.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/base64.hpp"
#include "support/fake_api.hpp"
#include "support/golden.hpp"
#include "support/live.hpp"
#include "support/process.hpp"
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
const std::string label = "The issue's description";

// An org of one member, Ada, with one issue whose description is a paragraph and a list of two.
void route_org(FakeApi& fake) {
  route_status(fake, "o1", StatusAnswers{});
  const json issue = issue_record("is2", 2, "Write the hiring post", "para\n\n- one\n- two");
  fake.route("GET", "/v1/me", Reply::json(200, R"({"id":"u1","email":"ada@a.io","name":"Ada","pictureAt":null})"));
  fake.route("GET", "/v1/orgs", Reply::json(200, R"({"orgs":[{"id":"o1","name":"Northwind","role":"admin"}]})"));
  fake.route("GET", org + "/members",
             Reply::json(200, R"({"members":[{"userId":"u1","email":"ada@a.io","name":"Ada","pictureAt":null,)"
                              R"("role":"admin","createdAt":1767000000000}]})"));
  fake.route("GET", org + "/issues", Reply::json(200, json{{"issues", {issue}}, {"next", nullptr}}.dump()));
  fake.route("GET", org + "/issues/is2", Reply::json(200, issue.dump()));
  fake.route("GET", org + "/issues/is2/comments", Reply::json(200, R"({"comments":[],"next":null})"));
  fake.route("GET", org + "/issues/is2/pulls", Reply::json(200, R"({"pulls":[],"problem":null})"));
  fake.route("GET", org + "/issue-labels", Reply::json(200, R"({"labels":[]})"));
  fake.route("GET", org + "/projects", Reply::json(200, R"({"projects":[],"next":null})"));
  fake.route("GET", org + "/ideas", Reply::json(200, R"({"ideas":[],"next":null})"));
  fake.route("GET", org + "/chats", Reply::json(200, R"({"chats":[]})"));
}

// A program found on PATH, as a shell finds it.
std::string on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const auto candidate = std::filesystem::path(dir) / name;
    if (!dir.empty() && std::filesystem::exists(candidate)) return candidate.string();
  }
  return {};
}

// The update the other member's change makes, on the room as the window's updates left it.
std::string other_members_change(const FakeApi& fake, const std::string& node, const std::string& change) {
  json updates = json::array();
  for (const auto& message : said(fake, "update")) updates.push_back(message["data"]);
  ProcessOptions options;
  options.env = {{"PATH", std::getenv("PATH") ? std::getenv("PATH") : ""}};
  options.input = json{{"field", "page"}, {"updates", updates}, {"change", change}}.dump();
  const auto result = run_process(node, {source_path("web/tests/other-member.mjs").string()}, options);
  EXPECT_EQ(result.status, 0) << result.err;
  return result.out;
}

json shown(WebDriver& page) {
  return page.script("const box = document.querySelector(\"[role=textbox][aria-label=\\\"" + label + "\\\"]\");"
                     "return box ? {text: box.innerText.replace(/\\n+/g, '|').replace(/\\|$/, ''),"
                     " editable: box.getAttribute('contenteditable'), items: box.querySelectorAll('li').length} : null;");
}

TEST(SharedEditorWindow, keeps_an_item_and_goes_on_sharing_when_a_tab_meets_a_deletion_across_the_item_it_goes_under) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  const auto node = on_path("node");
  ASSERT_FALSE(node.empty()) << "needs node on PATH for the other member";
  FakeApi fake;
  route_org(fake);
  fake.websocket(org + "/changes", WsScript{});
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-s", .org = "o1"});
  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, home.env(), shots / "shared-editor-window.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);
  ASSERT_TRUE(eventually([&] { return fake.ws_open() == 1; }, 20s));

  page.click(page.wait_for(sidebar_row("Work")));
  page.click(page.wait_for(sidebar_row("All issues")));
  page.click(page.wait_for("//*[@data-issue='2']//button[normalize-space(.)='Write the hiring post']"));
  const json item = {{"kind", "issue"}, {"id", "is2"}};
  ASSERT_TRUE(eventually([&] { return asked_to_open(fake, item); }, 20s));
  fake.ws_send(opened_as_keeper(item));
  // The keeper fills the room from the record, which goes out as its first updates.
  ASSERT_TRUE(eventually([&] { return shown(page)["editable"] == "true" && shown(page)["text"] == "para|one|two"; }, 30s)) << shown(page).dump();
  ASSERT_TRUE(eventually([&] { return !said(fake, "update").empty(); }, 20s));

  // The other member's deletion is made on the text before the Tab, which it has not heard yet.
  const auto deletion = other_members_change(fake, node, "delete-across");
  ASSERT_FALSE(deletion.empty());
  const auto sent = said(fake, "update").size();
  page.click(page.wait_for("//*[@aria-label=\"" + label + "\"]//li[normalize-space(.)='two']//p"));
  page.type(page.find("//*[@aria-label=\"" + label + "\"]"), "\xEE\x80\x84");
  ASSERT_TRUE(eventually([&] { return said(fake, "update").size() > sent; }, 20s));
  ASSERT_TRUE(eventually([&] { return shown(page)["text"] == "para|one|two"; }, 20s)) << shown(page).dump();

  fake.ws_send(live_prefix + json{{"type", "update"}, {"item", item}, {"data", deletion}, {"seq", 1}}.dump());
  // The item stays, after the paragraph the deletion joined, and the editor can still be typed in.
  ASSERT_TRUE(eventually([&] { return shown(page)["text"] == "pane|two" && shown(page)["items"] == 1; }, 20s)) << shown(page).dump();
  EXPECT_EQ(shown(page)["editable"], "true");
  EXPECT_EQ(page.script("return document.body.innerText.includes('could not be kept');"), false);

  // What is typed next still reaches the room.
  const auto before_typing = said(fake, "update").size();
  page.type(page.find("//*[@aria-label=\"" + label + "\"]"), "Q");
  ASSERT_TRUE(eventually([&] {
    const auto updates = said(fake, "update");
    if (updates.size() <= before_typing) return false;
    const auto bytes = core::base64::decode(updates.back()["data"].get<std::string>()).value_or("");
    return bytes.find(std::string("\x01Q", 2)) != std::string::npos;
  }, 20s));
  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  page.painted();
  EXPECT_TRUE(page.screenshot(shots / "shared-editor-window.png"));
}

}  // namespace
}  // namespace quorvel::testing
