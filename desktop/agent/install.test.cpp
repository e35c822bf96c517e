/*
 * Runs small programs through run_quietly and checks when their output comes back and when nothing
 * does. The fixture points TMPDIR at a temporary home and saves the run limit, and puts both back
 * after each test because they outlive it. Where a fake is used, it is scripted, put on the path
 * and run, and then its recorded calls show that it started exactly once.
 */
#include "agent/install.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "runtime/runtime.hpp"
#include "support/async.hpp"
#include "support/fake_claude.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace quorvel::agent::install {
namespace {

using namespace std::chrono_literals;
using testing::FakeClaude;

class QuietRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto* t = std::getenv("TMPDIR")) old_tmpdir_ = t;
    ::setenv("TMPDIR", home_.path().c_str(), 1);
    old_limit_ = quiet_run_limit();
  }
  void TearDown() override {
    quiet_run_limit() = old_limit_;
    if (old_tmpdir_) ::setenv("TMPDIR", old_tmpdir_->c_str(), 1); else ::unsetenv("TMPDIR");
  }

  std::optional<std::string> run(std::filesystem::path program, std::vector<std::string> args = {"--print"}) {
    return testing::run_task(runtime_.executor(), run_quietly(std::move(program), std::move(args)));
  }

  testing::TempHome home_;
  // Declared after home_, so it is destroyed first, while the folder the programs ran in still
  // exists.
  runtime::Runtime runtime_{2};

 private:
  // Empty when TMPDIR was unset, so that TearDown unsets it again instead of leaving an empty
  // value.
  std::optional<std::string> old_tmpdir_;
  std::chrono::nanoseconds old_limit_{};
};

TEST_F(QuietRun, answers_the_output_of_a_clean_exit_only) {
  struct Case {
    const char* name;
    std::function<void(FakeClaude::Run&)> script;
    std::optional<std::string> out;
  };
  // The first case's "one\r\ntwo" comes back as "one\ntwo\n", without the warning from the error
  // stream. Printing nothing still answers an empty string, distinct from nullopt. The last case
  // exits with 0, yet its 0xff byte can't occur in UTF-8.
  const std::vector<Case> cases{
      {"lines, a CR before a line feed dropped, the last one ended",
       [](auto& r) { r.raw("one\r\ntwo").err("a warning\n").exit(0); }, "one\ntwo\n"},
      {"nothing printed", [](auto& r) { r.exit(0); }, ""},
      {"a failing status", [](auto& r) { r.line("1.0").exit(3); }, std::nullopt},
      {"output that is not UTF-8", [](auto& r) { r.hex("ff0a").exit(0); }, std::nullopt},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    FakeClaude fake(home_.path() / std::to_string(i));
    cases[i].script(fake.run());
    fake.on_path();
    EXPECT_EQ(run(fake.program()), cases[i].out) << cases[i].name;
    auto calls = fake.calls();
    // Fatal, since calls[0] is read next.
    ASSERT_EQ(calls.size(), 1u) << cases[i].name;
    EXPECT_EQ(calls[0].cwd, std::filesystem::canonical(home_.path()).string()) << "it runs in TMPDIR";
    EXPECT_EQ(calls[0].argv, (std::vector<std::string>{fake.program().string(), "--print"}));
  }
}

TEST_F(QuietRun, a_program_that_cannot_start_counts_as_nothing) {
  auto not_runnable = home_.path() / "claude";
  // The temporary stream closes at the end of this statement, so the script is complete on disk;
  // only the missing execute bit stops it.
  std::ofstream(not_runnable) << "#!/bin/sh\necho 1.0\n";
  ::chmod(not_runnable.c_str(), 0644);
  EXPECT_EQ(run(not_runnable), std::nullopt);
  EXPECT_EQ(run(home_.path() / "missing"), std::nullopt);
}

TEST_F(QuietRun, stops_a_program_past_the_limit_and_leaves_nothing_behind) {
  // Long enough for the fake to start and say it ran on a loaded machine; the hang outlasts it.
  quiet_run_limit() = 2s;
  FakeClaude hangs(home_.path() / "hangs");
  hangs.run().line("2.1.3").hang();
  // Its output ends early while it still runs, so the end of the output alone must not count as a
  // clean exit.
  FakeClaude lingers(home_.path() / "lingers");
  lingers.run().line("2.1.3").fork_sleeper().close_stdout().hang();
  for (auto* fake : {&hangs, &lingers}) {
    fake->on_path();
    EXPECT_EQ(run(fake->program()), std::nullopt);
    auto calls = fake->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(testing::eventually([&] { return testing::process_gone(calls[0].pid); }, 5s));
    // Covers the forked sleeper too, which the check on the program's own pid can't see.
    EXPECT_TRUE(testing::eventually([&] { return testing::group_gone(calls[0].pgid); }, 5s));
  }
}

}  // namespace
}  // namespace quorvel::agent::install
