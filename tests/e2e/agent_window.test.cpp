// The real executable's window, driven by WebDriver: the page's bridge asks whether the AI engine is
// installed and signed in, and the executable finds the fake Claude Code program first on its PATH.

#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "support/fake_api.hpp"
#include "support/fake_claude.hpp"
#include "support/process.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"
#include "support/webdriver.hpp"
#include "support/x11_probe.hpp"

namespace quorvel::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

TEST(AgentWindow, the_page_reads_the_engines_version_and_sign_in_through_its_bridge) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  FakeApi fake;
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-1", .org = "o1"});
  FakeClaude claude(home.path() / "claude");
  // These two canned outputs are what the bridge's answer is built from: the version without its
  // line break, and loggedIn as signedIn.
  claude.version("2.1.3 (Claude Code)\n").auth(R"({"loggedIn":true,"authMethod":"claude.ai"})");

  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, claude.env(home.env()), shots / "agent-window.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);

  auto answer = bridge_call(page, "claude_code", json::object());
  ASSERT_EQ(answer["ok"], true) << answer.dump();
  // The body is itself JSON text, parsed on both sides so that key order and spacing don't matter.
  // The raw string needs its own delimiter j, because the version ends in a parenthesis and a
  // quote, which would close a plain one early.
  EXPECT_EQ(json::parse(answer["body"].get<std::string>()), json::parse(R"j({"version":"2.1.3 (Claude Code)","signedIn":true})j"));

  auto calls = claude.calls();
  // Stops the test here if the count differs, since the lines below index both calls. The order
  // matters too: version first, then sign-in.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].argv, (std::vector<std::string>{claude.program().string(), "--version"}));
  EXPECT_EQ(calls[1].argv, (std::vector<std::string>{claude.program().string(), "auth", "status", "--json"}));
  // The canonical path resolves symbolic links, so the comparison holds even where the temporary
  // folder is reached through one.
  EXPECT_EQ(calls[0].cwd, std::filesystem::canonical(home.path()).string()) << "the check runs in TMPDIR";

  // An unknown variant must come back as a refusal. Its body is a JSON string, quotes included,
  // hence the dump() on the expected text.
  auto refused = bridge_call(page, "open_guide", {{"guide", "manual"}});
  EXPECT_EQ(refused["ok"], false);
  EXPECT_EQ(refused["body"], json("invalid args `guide` for command `open_guide`: unknown variant `manual`, expected `terminal` or `install`").dump())
      << refused.dump();

  // The screenshot is taken only once the program's process has a window shown.
  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "agent-window.png"));
}

}  // namespace
}  // namespace quorvel::testing
