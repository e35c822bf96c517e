// The real executable's window started under a German locale, driven by WebDriver: the numbers it
// writes for the agent and for the page read as they do under any other locale. The locale is
// compiled into the test's own folder, so the machine needs only localedef and its sources.

#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "support/agent_routes.hpp"
#include "support/fake_api.hpp"
#include "support/fake_claude.hpp"
#include "support/process.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"
#include "support/webdriver.hpp"

namespace quorvel::testing {
namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

constexpr const char* org = "/v1/orgs/o1";

std::string at(const std::string& path) { return std::string(org) + path; }

TEST(LocaleWindow, numbers_keep_their_point_in_a_window_started_under_a_german_locale) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  TempHome home;
  const auto locales = home.path() / "locales";
  std::filesystem::create_directories(locales);
  ProcessOptions compile{.env = home.env(), .limit = 120s};
  // Writes a comma for the decimal point, proving the locale took.
  auto made = run_process("/bin/sh",
                          {"-c", R"(localedef -i de_DE -f UTF-8 "$1/de_DE.UTF-8" && LOCPATH="$1" LC_ALL=de_DE.UTF-8 locale decimal_point)",
                           "sh", locales.string()},
                          compile);
  ASSERT_EQ(made.status, 0) << made.err;
  ASSERT_EQ(made.out, ",\n") << made.err;

  FakeApi fake;
  const json chat = {{"id", "c1"}, {"title", nullptr}, {"createdAt", 1}, {"updatedAt", 1}};
  // The server keeps the file's size; the app names it in the agent's prompt.
  const json file = {{"id", "f1"}, {"name", "big.bin"}, {"mediaType", "application/octet-stream"}, {"bytes", 1'572'864}};
  const json mine = {{"id", "m1"},         {"chatId", "c1"},      {"role", "user"}, {"text", "look"},
                     {"images", json::array()}, {"files", json::array({file})}, {"createdAt", 2}};
  const json answer = {{"id", "m2"}, {"chatId", "c1"}, {"role", "claude"}, {"text", "Seen."},
                       {"images", json::array()}, {"createdAt", 3}};
  fake.route("GET", at("/chats"), Reply::json(200, json{{"chats", json::array()}}.dump()));
  fake.route("GET", at("/chats/c1"), Reply::json(200, json{{"chat", chat}, {"messages", json::array({mine})}, {"session", nullptr}}.dump()));
  fake.route("POST", at("/chats/c1/messages"), {Reply::json(200, mine.dump()), Reply::json(200, answer.dump())});
  fake.route("PUT", at("/chats/c1/session"), Reply::no_content());
  route_agent_start(fake, org);
  fake.route("GET", at("/analytics/usage"),
             Reply::json(200, R"({"runBudgetCents":1250,"runs":[{"runId":"r1","startedAt":1,"spentUsd":0.75}],)"
                              R"("researches":[],"lookups":[]})"));
  signed_in_home(home, fake, {.token = "tok-8", .org = "o1"});
  FakeClaude claude(home.path() / "claude");
  claude.version("2.1.3 (Claude Code)\n").auth(R"({"loggedIn":true,"authMethod":"claude.ai"})");
  claude.run().line(R"({"type":"result","result":"Seen."})").exit(0);

  auto env = claude.env(home.env());
  env["LANG"] = "de_DE.UTF-8";
  env["LOCPATH"] = locales.string();
  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, env, shots / "locale-window.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);

  // A JSON number with a fraction, read from the server and answered to the page.
  auto usage = bridge_call(page, "usage", {{"days", 7}});
  ASSERT_EQ(usage["ok"], true) << usage.dump();
  auto read = json::parse(usage["body"].get<std::string>());
  EXPECT_EQ(read["budgetUsd"].dump(), "12.5");
  EXPECT_EQ(read["runs"][0]["spentUsd"].dump(), "0.75");
  EXPECT_NE(usage["body"].get<std::string>().find(R"("budgetUsd":12.5)"), std::string::npos) << usage["body"];

  // The file's size in the agent's prompt.
  using plain = nlohmann::json;
  const plain message = {{"chatId", "c1"},
                         {"text", "look"},
                         {"attachments", plain::array()},
                         {"images", plain::array()},
                         {"files", plain::array({plain{{"name", "big.bin"}, {"mediaType", "application/octet-stream"}, {"data", "aGk="}}})}};
  auto sent = bridge_call(page, "send_message", message);
  ASSERT_EQ(sent["ok"], true) << sent.dump();
  ASSERT_TRUE(eventually([&] { return !claude.runs().empty(); }, 60s));
  const auto run = claude.runs().front();
  std::string told = run.stdin_text;
  for (const auto& arg : run.argv) told += "\n" + arg;
  EXPECT_NE(told.find("(application/octet-stream, 1.5 MB): "), std::string::npos) << told;
  EXPECT_EQ(told.find("1,5 MB"), std::string::npos) << told;
}

}  // namespace
}  // namespace quorvel::testing
