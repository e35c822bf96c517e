// The real executable's window, driven by WebDriver: the page's bridge searches what a message can
// reference and follows a chat's changes. Only the API server is a fake.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "support/fake_api.hpp"
#include "support/process.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"
#include "support/webdriver.hpp"
#include "support/x11_probe.hpp"

namespace quorvel::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// Drives the application's window through the page's own bridge and checks both ends of each call:
// the JSON the page gets back and the request the fake API recorded. Routes and the signed-in home
// are prepared before the executable starts, and the sidebar's appearance marks the page as ready
// for bridge calls. A bridge result holds "ok" and a "body" that is itself JSON text, so a
// successful body is parsed a second time.
json member(const std::string& id, const std::string& email, const std::string& name) {
  return {{"userId", id}, {"email", email}, {"name", name}, {"role", "member"}, {"createdAt", 1}};
}

TEST(ChatsWindow, the_page_searches_references_and_follows_a_chats_changes_through_its_bridge) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  FakeApi fake;
  fake.route("GET", "/v1/orgs/o1/members",
             Reply::json(200, json{{"members", {member("u1", "ada@a.io", "Ada"), member("u2", "bo@b.io", "Bo")}}}.dump()));
  const json chat = {{"id", "c1"}, {"title", "Hiring"}, {"createdAt", 1}, {"updatedAt", 9}};
  const json tool = {{"id", "t1"},          {"chatId", "c1"},      {"role", "tool"},
                     {"text", "list_ideas"}, {"toolStatus", "done"}, {"toolOutput", "[]"},
                     {"images", json::array()}, {"createdAt", 5}};
  // Routed by path alone; the request that meets it also carries a query string, which is checked
  // further down.
  fake.route("GET", "/v1/orgs/o1/chats/c1/messages", Reply::json(200, json{{"chat", chat}, {"messages", {tool}}}.dump()));
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-5", .org = "o1"});

  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, home.env(), shots / "chats-window.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);

  // The blanks around the query and its capitals must not matter: " ADA " finds Ada and leaves Bo
  // out.
  auto found = bridge_call(page, "search_references", {{"query", " ADA "}, {"kind", "member"}});
  ASSERT_EQ(found["ok"], true) << found.dump();
  auto members = json::parse(found["body"].get<std::string>());
  ASSERT_EQ(members["found"].size(), 1u) << members.dump();
  EXPECT_EQ(members["found"][0]["kind"], "member");
  EXPECT_EQ(members["found"][0]["id"], "u1");
  EXPECT_EQ(members["next"], nullptr);

  // Words match in either order, whatever their case and the blanks between them, so "zone  TIME"
  // finds "Time zone".
  auto settings = bridge_call(page, "search_references", {{"query", "zone  TIME"}, {"kind", "setting"}});
  ASSERT_EQ(settings["ok"], true) << settings.dump();
  auto zone = json::parse(settings["body"].get<std::string>());
  ASSERT_EQ(zone["found"].size(), 1u) << zone.dump();
  EXPECT_EQ(zone["found"][0]["title"], "Time zone");

  // The blank in "m 4" and the comma joining t1 and t2 are there to be escaped; they arrive as %20
  // and %2C.
  auto changes = bridge_call(page, "chat_changes", {{"id", "c1"}, {"since", {{"after", "m 4"}, {"refresh", {"t1", "t2"}}}}});
  ASSERT_EQ(changes["ok"], true) << changes.dump();
  auto changed = json::parse(changes["body"].get<std::string>());
  EXPECT_EQ(changed["chat"]["title"], "Hiring");
  ASSERT_EQ(changed["messages"].size(), 1u);
  EXPECT_EQ(changed["messages"][0]["toolStatus"], "done");
  // The routed message has no tool input. Indexing a non-const json adds a missing key as null, so
  // this holds for an absent member as well as for a null one.
  EXPECT_EQ(changed["messages"][0]["toolInput"], nullptr);
  EXPECT_EQ(changed["answering"], false);
  auto requests = fake.requests();
  auto read = std::ranges::find_if(requests, [](const Recorded& r) { return r.target.starts_with("/v1/orgs/o1/chats/"); });
  ASSERT_NE(read, requests.end());
  EXPECT_EQ(read->target, "/v1/orgs/o1/chats/c1/messages?after=m%204&refresh=t1%2Ct2");
  EXPECT_EQ(read->header("authorization"), "Bearer tok-5");

  auto refused = bridge_call(page, "chat_changes", {{"id", "c1"}, {"since", {{"limit", 5}}}});
  EXPECT_EQ(refused["ok"], false);
  EXPECT_TRUE(refused["body"].get<std::string>().starts_with(R"("invalid args `since` for command `chat_changes`: )"))
      << refused.dump();
  // Still the one request from the accepted call: the refused arguments were turned down before
  // anything was sent to the API.
  EXPECT_EQ(std::ranges::count_if(fake.requests(), [](const Recorded& r) { return r.target.starts_with("/v1/orgs/o1/chats/"); }), 1);

  // The page can answer WebDriver before its window is on the screen, so the screenshot waits for
  // the window.
  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "chats-window.png"));
}

}  // namespace
}  // namespace quorvel::testing
