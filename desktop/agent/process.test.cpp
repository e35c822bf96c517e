#include "agent/process.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "agent/run_groups.hpp"
#include "runtime/runtime.hpp"
#include "support/async.hpp"
#include "support/fake_claude.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace quorvel::agent {
namespace {

using namespace std::chrono_literals;

// Runs a program to its end and answers how it ended.
Exited run_to_end(const std::filesystem::path& program, std::vector<std::string> args) {
  runtime::Runtime runtime(1);
  auto task = [&]() -> awaitable<Exited> {
    auto started = Process::start(program, args, "/", co_await asio::this_coro::executor);
    EXPECT_TRUE(started.ok());
    if (!started) co_return Exited{};
    Process process = std::move(started).value();
    process.close_input();
    auto ended = co_await process.wait(Clock::now() + 60s);
    EXPECT_TRUE(ended.ok());
    co_return ended ? *ended : Exited{};
  };
  return testing::run_task(runtime.executor(), task());
}

TEST(Process, ends_as_the_program_ended) {
  struct Case {
    std::string script;
    int status;
    bool signalled;
  };
  const std::vector<Case> cases{
      {"exit 0", 0, false},
      {"exit 7", 7, false},
      {"kill -TERM $$", 128 + SIGTERM, true},
      {"kill -KILL $$", 128 + SIGKILL, true},
  };
  for (const auto& c : cases) {
    auto ended = run_to_end("/bin/sh", {"-c", c.script});
    EXPECT_EQ(ended.status, c.status) << c.script;
    EXPECT_EQ(ended.signalled, c.signalled) << c.script;
  }
}

// The process that starts the program is a child of the test, killed while the program and the
// sleeper it forked run; both must end with it, whatever their group does meanwhile.
TEST(Process, the_program_and_its_group_end_when_the_process_that_started_it_is_killed) {
  testing::TempHome home;
  testing::FakeClaude claude(home.path());
  claude.run().fork_sleeper().line("ready").hang();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  // Forked before this test starts any thread of its own.
  pid_t starter = ::fork();
  ASSERT_GE(starter, 0);
  if (starter == 0) {
    ::close(ready[0]);
    ::setenv("FAKE_CLAUDE_SCRIPT", claude.script().c_str(), 1);
    asio::io_context context;
    auto started = Process::start(claude.program(), {"--print"}, home.path(), context.get_executor());
    if (!started) ::_exit(1);
    started->close_input();
    int guard = started->pid();
    (void)!::write(ready[1], &guard, sizeof guard);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  // Whatever fails below, the starter goes, and its program with it.
  struct Reaped {
    pid_t pid;
    bool done = false;
    ~Reaped() {
      if (done) return;
      ::kill(pid, SIGKILL);
      int raw = 0;
      ::waitpid(pid, &raw, 0);
    }
  } reaped{starter};
  int guard = 0;
  ASSERT_EQ(::read(ready[0], &guard, sizeof guard), static_cast<ssize_t>(sizeof guard));
  ::close(ready[0]);
  std::vector<testing::FakeClaudeCall> runs;
  ASSERT_TRUE(testing::eventually([&] {
    runs = claude.runs();
    return runs.size() == 1 && runs[0].children.size() == 1;
  }, 60s)) << "the fake never forked its sleeper";
  EXPECT_EQ(runs[0].pgid, guard);

  ::kill(starter, SIGKILL);
  int raw = 0;
  ASSERT_EQ(::waitpid(starter, &raw, 0), starter);
  reaped.done = true;
  EXPECT_TRUE(testing::eventually([&] { return testing::process_gone(runs[0].pid); }, 60s)) << "the program";
  EXPECT_TRUE(testing::eventually([&] { return testing::process_gone(runs[0].children[0]); }, 60s)) << "its sleeper";
  EXPECT_TRUE(testing::eventually([&] { return testing::group_gone(guard); }, 60s)) << "its group";
}

}  // namespace
}  // namespace quorvel::agent
