/*
 * Calls `claude_code` and `open_guide` through the command harness, against a fake program and a
 * headless app. The fixture changes state shared by the whole process, the two environment
 * variables and the list of fixed folders, and puts it back after each test. The tests then
 * compare the answer's exact JSON or error sentence, and what the fake program or the app
 * recorded.
 */
#include "commands/all.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "agent/claude.hpp"
#include "headless_app.hpp"
#include "support/app_harness.hpp"
#include "support/fake_claude.hpp"
#include "support/temp_home.hpp"

namespace quorvel::commands {
namespace {

// The program is looked for in this test's folders only: PATH and HOME point into it and the
// fixed folders are emptied.
class AgentTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  void SetUp() override {
    // A variable that is not set gets no entry in saved_; TearDown relies on that to unset it
    // again rather than leave it empty.
    for (auto* name : {"PATH", "HOME"})
      if (auto* v = std::getenv(name)) saved_[name] = v;
    // The list is reached by reference, so the copy has to be taken before the clear.
    saved_fixed_ = agent::claude_fixed_folders();
    agent::claude_fixed_folders().clear();
    bin_ = where_.path() / "bin";
    std::filesystem::create_directories(bin_);
    ::setenv("PATH", bin_.c_str(), 1);
    ::setenv("HOME", where_.path().c_str(), 1);
    // The harness starts with no stored session, and only once the environment points into the
    // temporary folder.
    start(std::nullopt);
  }
  void TearDown() override {
    for (auto* name : {"PATH", "HOME"}) {
      if (auto found = saved_.find(name); found != saved_.end())
        ::setenv(name, found->second.c_str(), 1);
      else
        ::unsetenv(name);
    }
    agent::claude_fixed_folders() = saved_fixed_;
  }

  testing::TempHome where_;
  std::filesystem::path bin_;

 private:
  std::map<std::string, std::string> saved_;
  std::vector<std::filesystem::path> saved_fixed_;
};

TEST_F(AgentTest, without_the_program_nothing_is_installed_or_signed_in) {
  std::filesystem::create_directory(bin_ / "claude");  // a folder of that name is no program
  auto answer = call("claude_code");
  ASSERT_TRUE(answer.ok) << answer.sentence();
  EXPECT_EQ(answer.value.dump(), R"({"version":null,"signedIn":false})");
}

TEST_F(AgentTest, reads_the_version_then_the_sign_in_of_the_program) {
  struct Case {
    const char* name;
    std::string version;
    int version_exit;
    std::string auth;
    int auth_exit;
    std::string answer;
  };
  // The first answer shows the line end trimmed from the version. A failed run voids what it
  // printed: "2.1.3" with exit 1 gives null, and `loggedIn` true with exit 1 gives false. Only the
  // JSON boolean true counts as signed in, not the text "true".
  const std::vector<Case> cases{
      {"a version and a signed-in account beside another key", "2.1.3 (Claude Code)\n", 0,
       R"({"loggedIn":true,"authMethod":"claude.ai"})", 0, R"j({"version":"2.1.3 (Claude Code)","signedIn":true})j"},
      {"white space only is no version, and the status is still asked", " \t\n", 0, R"({"loggedIn":true})", 0,
       R"({"version":null,"signedIn":true})"},
      {"a version that failed, and loggedIn as a text", "2.1.3\n", 1, R"({"loggedIn":"true"})", 0,
       R"({"version":null,"signedIn":false})"},
      {"an empty status object", "2.1.3\n", 0, "{}", 0, R"({"version":"2.1.3","signedIn":false})"},
      {"a status that is not JSON", "2.1.3\n", 0, "logged in\n", 0, R"({"version":"2.1.3","signedIn":false})"},
      {"a status whose program failed", "2.1.3\n", 0, R"({"loggedIn":true})", 1, R"({"version":"2.1.3","signedIn":false})"},
      {"signed out", "2.1.3\n", 0, R"({"loggedIn":false})", 0, R"({"version":"2.1.3","signedIn":false})"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    // A folder for each case, fake-0, fake-1 and so on, keeps the programs apart.
    testing::FakeClaude fake(where_.path() / ("fake-" + std::to_string(i)));
    // The text on the error stream is in none of the expected answers, so it must not leak into
    // the version.
    fake.version(c.version, c.version_exit, "on the error stream\n").auth(c.auth, c.auth_exit);
    fake.on_path();
    auto answer = call("claude_code");
    ASSERT_TRUE(answer.ok) << answer.sentence();
    EXPECT_EQ(answer.value.dump(), c.answer) << c.name;
    auto calls = fake.calls();
    // Exactly two runs, the version first, even where the version failed or was blank.
    ASSERT_EQ(calls.size(), 2u) << c.name;
    EXPECT_EQ(calls[0].argv, (std::vector<std::string>{fake.program().string(), "--version"}));
    EXPECT_EQ(calls[1].argv, (std::vector<std::string>{fake.program().string(), "auth", "status", "--json"}));
  }
}

TEST_F(AgentTest, opens_each_guide_and_refuses_another_word) {
  auto install = call("open_guide", {{"guide", "install"}});
  ASSERT_TRUE(install.ok) << install.sentence();
  // A command that returns no value answers with JSON null.
  EXPECT_TRUE(install.value.is_null());
  EXPECT_TRUE(call("open_guide", {{"guide", "terminal"}}).ok);
  EXPECT_EQ(app().opened(), (std::vector<std::string>{"https://code.claude.com/docs/en/setup",
                                                       "https://code.claude.com/docs/en/terminal-guide"}));

  auto other = call("open_guide", {{"guide", "manual"}});
  EXPECT_FALSE(other.ok);
  EXPECT_EQ(other.sentence(),
            "invalid args `guide` for command `open_guide`: unknown variant `manual`, expected `terminal` or `install`");
  // Still the two from above: the unknown word is turned down while the arguments are read, before
  // anything is opened.
  EXPECT_EQ(app().opened().size(), 2u);
}

}  // namespace
}  // namespace quorvel::commands
