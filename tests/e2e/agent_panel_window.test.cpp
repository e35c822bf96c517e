// The real executable's window, driven by WebDriver, with the fake Claude Code program first on its
// PATH: the agent's panel opens on Ctrl-J, a message goes out, and the answer with the line of the
// tool the agent called shows once the chat's change notice arrives. Only the API server is a fake.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include <nlohmann/json.hpp>

#include "support/agent_routes.hpp"
#include "support/fake_api.hpp"
#include "support/fake_claude.hpp"
#include "support/process.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"
#include "support/webdriver.hpp"
#include "support/x11_probe.hpp"

namespace quorvel::testing {
namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

constexpr const char* org = "/v1/orgs/o1";

std::string at(const std::string& path) { return std::string(org) + path; }

TEST(AgentPanelWindow, a_message_sent_from_the_panel_shows_the_answer_and_its_tool_line_after_the_notice) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  FakeApi fake;
  const json chat = {{"id", "c1"}, {"title", nullptr}, {"createdAt", 1}, {"updatedAt", 1}};
  const json mine = {{"id", "m1"}, {"chatId", "c1"}, {"role", "user"}, {"text", "hi"}, {"images", json::array()}, {"createdAt", 2}};
  const json tool = {{"id", "t1"},          {"chatId", "c1"},      {"role", "tool"},     {"text", "list_leads"},
                     {"toolStatus", "done"}, {"toolOutput", "[]"}, {"images", json::array()}, {"createdAt", 3}};
  const json answer = {{"id", "m2"}, {"chatId", "c1"}, {"role", "claude"}, {"text", "You have **no leads** yet."},
                       {"images", json::array()}, {"createdAt", 4}};
  fake.route("GET", at("/chats"), Reply::json(200, json{{"chats", json::array()}}.dump()));
  fake.route("POST", at("/chats"), Reply::json(200, chat.dump()));
  // The page reads the chat's changes only on a notice; they hold the tool call and the answer once
  // the agent has ended its tool call and posted its answer.
  const auto answered = [&fake] {
    return fake.count("PUT", at("/messages/t1/tool")) == 1 && fake.count("POST", at("/chats/c1/messages")) == 2;
  };
  fake.handle(at("/chats/c1/messages"), [chat, tool, answer, answered](const Recorded&) {
    return Reply::json(200, json{{"chat", chat}, {"messages", answered() ? json{tool, answer} : json::array()}}.dump());
  });
  // The chat read whole holds what was posted by then, as the server's does: on a loaded machine the
  // page may first read the chat after the agent has answered and announced it.
  fake.handle(at("/chats/c1"), [chat, mine, tool, answer, answered](const Recorded& r) {
    if (r.method != "GET" || (r.target != at("/chats/c1") && !r.target.starts_with(at("/chats/c1?"))))
      return Reply::refusal(404, "the fake has no route for " + r.method + " " + r.target);
    const json messages = answered() ? json{mine, tool, answer} : json{mine};
    return Reply::json(200, json{{"chat", chat}, {"messages", messages}, {"session", nullptr}}.dump());
  });
  fake.route("POST", at("/chats/c1/messages"), {Reply::json(200, mine.dump()), Reply::json(200, answer.dump())});
  fake.route("POST", at("/chats/c1/tools"),
             Reply::json(200, json{{"id", "t1"}, {"chatId", "c1"}, {"role", "tool"}, {"text", "list_leads"},
                                   {"toolStatus", "running"}, {"images", json::array()}, {"createdAt", 3}}
                                  .dump()));
  fake.route("PUT", at("/messages/t1/tool"), Reply::no_content());
  fake.route("PUT", at("/chats/c1/session"), Reply::no_content());
  route_agent_start(fake, org);
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-8", .org = "o1"});
  FakeClaude claude(home.path() / "claude");
  claude.version("2.1.3 (Claude Code)\n").auth(R"({"loggedIn":true,"authMethod":"claude.ai"})");
  claude.run()
      .tool("toolu_1", "list_leads", json::object())
      .line(R"({"type":"result","result":"You have **no leads** yet."})")
      .exit(0);

  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, claude.env(home.env()), shots / "agent-panel-window.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);

  // Ctrl-J, held down with the letter, then released, on the footer's button (keys need a focusable element).
  page.type(page.wait_for("//footer//button"), std::string("\xEE\x80\x89") + "j" + "\xEE\x80\x80");
  auto box = page.wait_for("//*[@role='textbox' and @aria-label='Message the Quorvel agent']", 30s);
  page.type(box, "hi");
  page.click(page.wait_for(WebDriver::button("Send")));

  const auto seen = [&] {
    std::string out = "claude starts: " + std::to_string(claude.calls().size()) + "\n";
    for (const auto& r : fake.requests()) if (r.method != "GET") out += r.method + " " + r.target + " " + r.body + "\n";
    return out;
  };
  ASSERT_TRUE(eventually([&] { return page.page_text().find("Read your leads") != std::string::npos; }, 60s)) << seen();
  ASSERT_TRUE(eventually([&] { return page.page_text().find("You have no leads yet.") != std::string::npos; }, 10s)) << page.page_text();

  auto requests = fake.requests();
  auto sent = std::ranges::find_if(requests, [](const Recorded& r) { return r.method == "POST" && r.target == at("/chats/c1/messages"); });
  ASSERT_NE(sent, requests.end());
  EXPECT_EQ(json::parse(sent->body)["text"], "hi");
  // The answer came through a read of the chat's changes, which only a notice starts, unless the page
  // read the chat whole again once it was answered.
  const auto whole_read = [](const Recorded& r) {
    return r.method == "GET" && (r.target == at("/chats/c1") || r.target.starts_with(at("/chats/c1?")));
  };
  const auto posted = std::ranges::find_if(std::next(sent), requests.end(), [](const Recorded& r) {
    return r.method == "POST" && r.target == at("/chats/c1/messages");
  });
  ASSERT_NE(posted, requests.end());
  if (std::none_of(posted, requests.end(), whole_read)) {
    EXPECT_TRUE(std::ranges::any_of(requests, [](const Recorded& r) { return r.target.starts_with(at("/chats/c1/messages?after=m1")); }));
  }
  EXPECT_EQ(claude.runs().size(), 1u);

  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "agent-panel-window.png"));
}

}  // namespace
}  // namespace quorvel::testing
