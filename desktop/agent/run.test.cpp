/*
 * Tests how an engine run is started, read and stopped, from pure functions up to real child
 * processes. The first tests run tables of cases through the error texts, the deadline rule and
 * the choice between an error and the error stream's words. The rest share a fixture that scripts
 * a fake program in a temporary home, starts it, reads its output and compares the result with
 * what the fake recorded about itself. Scripts are laid down before the starts that play them, in
 * the same order. Dropping the Process ends the program, so a pid needed afterwards is copied out
 * first.
 */
#include "agent/run.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "agent/claude.hpp"
#include "runtime/runtime.hpp"
#include "support/async.hpp"
#include "support/fake_claude.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace quorvel::agent {
namespace {

using namespace std::chrono_literals;
using testing::FakeClaude;

TEST(RunTexts, each_error_and_stop_reason_reads_as_the_user_sees_it) {
  struct Case {
    RunError error;
    std::string text;
  };
  // The limit inside the reason supplies the number in the text: 900 s reads as 15 minutes and
  // 3600 s as 60. Changing a limit therefore changes the message without touching the wording.
  const std::vector<Case> cases{
      {RunError::NotInstalled{}, "The AI engine is not installed: see Settings"},
      {RunError::Start{"No such file or directory"}, "The AI engine could not start: No such file or directory"},
      {RunError::Stopped{{StopReason::Kind::quiet, 300s}}, "The AI engine went quiet for 5 minutes, so it was stopped"},
      {RunError::Stopped{{StopReason::Kind::tool, 900s}},
       "A tool the AI engine called ran 15 minutes without answering, so it was stopped"},
      {RunError::Stopped{{StopReason::Kind::worked, 3600s}},
       "The AI engine worked 60 minutes, the most one answer may take, so it was stopped"},
      // Minutes are whole ones, rounded down.
      {RunError::Stopped{{StopReason::Kind::quiet, 359s + 999ms}}, "The AI engine went quiet for 5 minutes, so it was stopped"},
      {RunError::Failed{"No conversation found with session ID: x"},
       "The AI engine failed: No conversation found with session ID: x"},
      {RunError::Unreadable{"it answered nothing"}, "The AI engine's answer was unreadable: it answered nothing"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.text(), c.text);
}

TEST(RunLimits, the_chat_run_waits_5_15_and_60_minutes) {
  EXPECT_EQ(chat_limits(), (RunLimits{300s, 900s, 3600s}));
}

// The deadline is the time of the last line plus the quiet limit, or plus the tool limit while a
// call is pending, capped at the start plus the whole run's limit. Both times in a case count from
// the start.
TEST(RunLimits, the_deadline_follows_the_latest_line_and_never_passes_the_whole_run) {
  const RunLimits limits{300s, 900s, 3600s};
  // A start away from the clock's zero shows whether the deadline is counted from it: one that
  // left it out would come 1000 s early and fail the comparison.
  const auto start = Clock::time_point{} + 1000s;
  struct Case {
    std::set<std::string> pending;
    std::chrono::nanoseconds last;
    std::chrono::nanoseconds at;  // after start
    StopReason reason;
  };
  // With a last line at 240 s, nothing pending gives 240 + 300 = 540, and a pending call gives 240
  // + 900 = 1140. 3299 + 300 = 3599 is still quiet, while 3300 + 300 meets 3600 exactly and counts
  // as worked. 2800 + 900 = 3700 is cut to 3600.
  const std::vector<Case> cases{
      {{}, 0s, 300s, {StopReason::Kind::quiet, 300s}},
      {{}, 240s, 540s, {StopReason::Kind::quiet, 300s}},
      {{"toolu_1"}, 240s, 1140s, {StopReason::Kind::tool, 900s}},
      // At the whole run's end or past it, the whole run's limit counts.
      {{}, 3300s, 3600s, {StopReason::Kind::worked, 3600s}},
      {{}, 3299s, 3599s, {StopReason::Kind::quiet, 300s}},
      {{"toolu_1"}, 2800s, 3600s, {StopReason::Kind::worked, 3600s}},
  };
  for (const auto& c : cases) {
    auto d = next_deadline(RunWatch{c.pending, c.last}, limits, start);
    EXPECT_EQ(d.at, start + c.at) << c.last.count();
    EXPECT_EQ(d.reason, c.reason) << c.last.count();
  }
}

TEST(RunErrors, an_unreadable_answer_takes_the_error_streams_words) {
  const RunError unreadable = RunError::Unreadable{"it ended without answering"};
  struct Case {
    RunError error;
    std::string errors;
    RunError expected;
  };
  // The words are trimmed at both ends before they become the Failed text. An empty error stream
  // leaves the error as it was, and Failed and Stopped keep their own reason whatever the stream
  // says.
  const std::vector<Case> cases{
      {unreadable, "  Invalid API key · Please run /login\n", RunError::Failed{"Invalid API key · Please run /login"}},
      {unreadable, "", unreadable},
      // Bytes that are not UTF-8 are replaced, not refused.
      {unreadable, "bad \xff byte", RunError::Failed{"bad \xEF\xBF\xBD byte"}},
      // One byte is enough, even white space.
      {unreadable, "\n", RunError::Failed{""}},
      {RunError::Failed{"x"}, "words", RunError::Failed{"x"}},
      {RunError::Stopped{{StopReason::Kind::quiet, 300s}}, "words", RunError::Stopped{{StopReason::Kind::quiet, 300s}}},
  };
  for (const auto& c : cases) EXPECT_EQ(conversation::stderr_error(c.error, c.errors), c.expected) << c.errors;
}

// Runs of the fake program through the process level, with limits in milliseconds.
class RunProcess : public ::testing::Test {
 protected:
  // The fake goes on PATH before a test body runs, so that a lookup by name finds it and not an
  // engine installed on the machine.
  RunProcess() : runtime_(2), claude_(home_.path()) { claude_.on_path(); }

  Invocation invocation(RunLimits limits = {2s, 2s, 20s}) {
    return Invocation{{"--print", "--input-format", "stream-json", "--setting-sources", ""},
                      "{\"type\":\"user\"}\n",
                      home_.path(),
                      limits};
  }

  // When the start fails, only error is set and pid stays 0. When a limit ends the reading, error
  // is set and ended holds the same failure, so a test checks error before it takes ended's value.
  struct Played {
    std::vector<NextLine> lines;  // every line, then what ended the reading
    std::optional<Ran<Exited>> ended;
    std::optional<RunError> error;  // what read_within_limits answered
    int pid = 0;
  };

  // Starts the fake and reads it through read_within_limits; pending names a line that puts a tool
  // call in flight.
  Played play(Invocation inv, std::string pending_on = "") {
    // A coroutine lambda keeps its captures in the closure, not in the coroutine's frame, so task
    // must be a named local that lives until run_task has returned.
    auto task = [&]() -> awaitable<Played> {
      Played out;
      // Copied out first, because inv is moved into start_program and the limits are needed again
      // for the reading.
      auto limits = inv.limits;
      auto program_path = claude_.program();
      auto started = co_await conversation::start_program(std::move(program_path), std::move(inv));
      if (!started) {
        out.error = started.error();
        co_return out;
      }
      Process program = std::move(started).value();
      out.pid = program.pid();
      RunWatch watch;
      // Keeps the watch current while the reading goes on: the time of the last line moves the
      // deadline, and the pending call switches it from the quiet limit to the tool limit. The
      // line is compared before it is moved into the list.
      std::function<void(std::string, std::chrono::nanoseconds)> on_line = [&](std::string line,
                                                                                std::chrono::nanoseconds since) {
        watch.last = since;
        if (!pending_on.empty() && line == pending_on) watch.pending.insert("toolu_1");
        out.lines.push_back(std::move(line));
      };
      auto ended = co_await conversation::read_within_limits(program, limits, watch, std::move(on_line));
      if (!ended) out.error = ended.error();
      out.ended = std::move(ended);
      co_return out;
    };
    return testing::run_task(runtime_.executor(), task());
  }

  // Every line of the fake's output as next_line gives it, until the output ends or fails.
  std::vector<NextLine> lines_of(const FakeClaude& fake) {
    auto task = [&]() -> awaitable<std::vector<NextLine>> {
      std::vector<NextLine> out;
      auto program_path = fake.program();
      auto inv = invocation();
      auto started = co_await conversation::start_program(std::move(program_path), std::move(inv));
      if (!started) co_return out;
      Process program = std::move(started).value();
      for (;;) {
        // Renewed for every line, so it bounds the wait for one line and not the whole output.
        auto deadline = Clock::now() + 20s;
        auto next = co_await conversation::next_line(program.output(), deadline);
        // Asked before next is moved away. Anything but a string is an end or a failure; it is
        // stored as the last entry and stops the loop.
        bool line = std::holds_alternative<std::string>(next);
        out.push_back(std::move(next));
        if (!line) break;
      }
      co_return out;
    };
    return testing::run_task(runtime_.executor(), task());
  }

  // Members are built in this order and claude_ takes its folder from home_, so home_ has to stay
  // above it.
  testing::TempHome home_;
  runtime::Runtime runtime_;
  FakeClaude claude_;
};

TEST_F(RunProcess, starts_the_program_with_its_arguments_folder_and_input_and_nothing_else_of_ours) {
  // A descriptor of ours without close-on-exec must still not reach the program.
  int leaked = ::open("/dev/null", O_RDONLY);
  // Descriptors 0 to 2 are expected in the program anyway, so a leak numbered below 3 could not be
  // told apart from them.
  ASSERT_GE(leaked, 3);
  claude_.run().line("one");
  auto played = play(invocation());
  ::close(leaked);
  ASSERT_FALSE(played.error) << played.error->text();

  auto runs = claude_.runs();
  ASSERT_EQ(runs.size(), 1u);
  const auto& run = runs[0];
  // The last argument is empty and must arrive as an argument of its own, not be dropped.
  EXPECT_EQ(run.argv, (std::vector<std::string>{claude_.program().string(), "--print", "--input-format", "stream-json",
                                                "--setting-sources", ""}));
  // A process sees its working folder with links resolved, so the expected path is made canonical
  // as well.
  EXPECT_EQ(run.cwd, std::filesystem::canonical(home_.path()).string());
  EXPECT_EQ(run.stdin_text, "{\"type\":\"user\"}\n");
  EXPECT_EQ(run.fds, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(run.pgid, played.pid) << "the program is in a group of its own, which its guard leads";
  EXPECT_NE(run.pgid, ::getpgrp());
  EXPECT_EQ(run.env.at("FAKE_CLAUDE_SCRIPT"), claude_.script().string()) << "the environment is passed on";
}

TEST_F(RunProcess, splits_lines_at_line_feeds_and_checks_each_is_utf8) {
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<NextLine> lines;
  };
  const std::vector<Case> cases{
      {"crlf", "a\r\nb\n", {std::string("a"), std::string("b"), OutputEnded{}}},
      {"no final line feed", "a\nlast", {std::string("a"), std::string("last"), OutputEnded{}}},
      // Only a "\r" right before "\n" goes; one inside a line stays.
      {"inner cr", "a\rb\n\r\n", {std::string("a\rb"), std::string(""), OutputEnded{}}},
      {"nothing", "", {OutputEnded{}}},
      {"not utf-8", "ok\n\xff\xfe\n", {std::string("ok"), ReadFailed{"a line of its output is not UTF-8"}}},
  };
  for (const auto& c : cases) {
    // A folder for each case keeps the scripts apart, and on_path puts this case's fake in front
    // of the lookup.
    FakeClaude fake(home_.path() / c.name);
    fake.run().raw(c.bytes);
    fake.on_path();
    EXPECT_EQ(lines_of(fake), c.lines) << c.name;
  }
}

TEST_F(RunProcess, a_line_split_across_many_writes_comes_whole) {
  // Far more than a pipe holds by default on Linux (64 KiB), so the line has to be put together
  // from several reads, even without the pause after its first 1000 bytes.
  std::string big(300000, 'x');
  claude_.run().raw(big.substr(0, 1000)).sleep(20ms).raw(big.substr(1000) + "\n").line("after");
  auto lines = lines_of(claude_);
  EXPECT_EQ(lines, (std::vector<NextLine>{big, std::string("after"), OutputEnded{}}));
}

TEST_F(RunProcess, the_whole_output_can_be_taken_at_once_as_it_was_written) {
  // Holds a "\r", two lines, a pause and a byte that is not UTF-8. rest() hands all of it back
  // unchanged, where next_line would drop the "\r" and refuse the last line.
  claude_.run().raw("2.1.3 (Claude Code)\r\n").sleep(20ms).raw("second\n\xff");
  auto task = [&]() -> awaitable<LineReader::Next> {
    auto program_path = claude_.program();
    auto inv = invocation();
    auto started = co_await conversation::start_program(std::move(program_path), std::move(inv));
    if (!started) co_return LineReader::Error{started.error().text()};
    Process program = std::move(started).value();
    auto deadline = Clock::now() + 20s;
    co_return co_await program.output().rest(deadline);
  };
  auto all = testing::run_task(runtime_.executor(), task());
  ASSERT_TRUE(std::holds_alternative<LineReader::Line>(all));
  EXPECT_EQ(std::get<LineReader::Line>(all).text, "2.1.3 (Claude Code)\r\nsecond\n\xff");
}

TEST_F(RunProcess, stops_a_program_at_each_limit_with_its_reason) {
  // Quiet: nothing at all. Tool: a call in flight, then nothing. Worked: a line every 30 ms, which
  // keeps it from being quiet, until the whole run's limit.
  claude_.run().hang();
  claude_.run().line("tool call").hang();
  auto& busy = claude_.run();
  for (int i = 0; i < 300; ++i) busy.line("partial").sleep(30ms);

  auto quiet = play(invocation({300ms, 5s, 20s}));
  ASSERT_TRUE(quiet.error);
  EXPECT_EQ(*quiet.error, (RunError::Stopped{{StopReason::Kind::quiet, 300ms}}));

  // The pending call must lift the 300 ms quiet limit: if it did not, the reason would be quiet at
  // 300 ms instead of tool at 600 ms.
  auto tool = play(invocation({300ms, 600ms, 20s}), "tool call");
  ASSERT_TRUE(tool.error);
  EXPECT_EQ(*tool.error, (RunError::Stopped{{StopReason::Kind::tool, 600ms}}));

  // The quiet and tool limits are longer than the whole run here, so the whole run's limit comes
  // first.
  auto worked = play(invocation({2s, 2s, 1s}));
  ASSERT_TRUE(worked.error);
  EXPECT_EQ(*worked.error, (RunError::Stopped{{StopReason::Kind::worked, 1s}}));
  EXPECT_GT(worked.lines.size(), 5u);

  for (const auto& run : claude_.runs()) {
    EXPECT_TRUE(testing::eventually([&] { return testing::process_gone(run.pid); }, 10s)) << run.run;
  }
}

TEST_F(RunProcess, a_dropped_program_and_its_group_are_killed_and_reaped) {
  claude_.run().fork_sleeper().line("ready").hang();
  auto task = [&]() -> awaitable<int> {
    auto program_path = claude_.program();
    auto inv = invocation();
    auto started = co_await conversation::start_program(std::move(program_path), std::move(inv));
    if (!started) co_return 0;
    Process program = std::move(started).value();
    auto deadline = Clock::now() + 20s;
    auto first = co_await conversation::next_line(program.output(), deadline);
    EXPECT_EQ(first, NextLine(std::string("ready")));
    // The pid is read before the frame's locals are destroyed. Program goes with them while the
    // fake still hangs, and that drop is what the test is about.
    co_return program.pid();
  };
  int pid = testing::run_task(runtime_.executor(), task());
  ASSERT_GT(pid, 0);
  auto runs = claude_.runs();
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_EQ(runs[0].children.size(), 1u);
  EXPECT_TRUE(testing::eventually([&] { return testing::process_gone(pid); }, 10s)) << "killed and reaped";
  EXPECT_TRUE(testing::eventually([&] { return testing::group_gone(pid); }, 10s)) << "its sleeper too";
}

TEST_F(RunProcess, a_program_that_lingers_after_closing_its_output_is_stopped_at_the_whole_runs_limit) {
  // The end of the output is not the end of the run: the exit is still waited for, but no longer
  // than the whole run's 1 s, far short of the 60 s sleep.
  claude_.run().line("answer").close_stdout().sleep(60s);
  auto played = play(invocation({5s, 5s, 1s}));
  ASSERT_TRUE(played.error);
  EXPECT_EQ(*played.error, (RunError::Stopped{{StopReason::Kind::worked, 1s}}));
  EXPECT_EQ(played.lines, (std::vector<NextLine>{std::string("answer")}));
  EXPECT_TRUE(testing::eventually([&] { return testing::process_gone(played.pid); }, 10s));
}

TEST_F(RunProcess, the_error_stream_is_drained_so_a_full_pipe_never_blocks_and_its_start_is_kept) {
  // Four times what is kept, written before the output: a program blocked on a full error pipe
  // would never write its line.
  claude_.run().err("Invalid API key\n").err_bytes(4 * Process::kept_errors).line("done").exit(1);
  auto played = play(invocation());
  ASSERT_FALSE(played.error) << played.error->text();
  EXPECT_EQ(played.lines, (std::vector<NextLine>{std::string("done")}));
  const auto& exited = played.ended->value();
  EXPECT_EQ(exited.status, 1);
  // Exactly the kept amount, although more than four times as much was written: the rest is read
  // and thrown away. The first 16 bytes are the message with its line feed, so the start is what
  // stays.
  EXPECT_EQ(exited.errors.size(), Process::kept_errors);
  EXPECT_EQ(exited.errors.substr(0, 16), "Invalid API key\n");
}

TEST_F(RunProcess, a_program_that_ends_without_an_answer_shows_its_own_words) {
  claude_.run().line(R"({"type":"system","subtype":"init"})").err("Error: Invalid model name\n").exit(1);
  auto played = play(invocation());
  // A nonzero exit is no error at this level. It comes back as an Exited with its status and
  // errors, and stderr_error then turns the missing answer into the program's own words.
  ASSERT_FALSE(played.error);
  auto error = conversation::stderr_error(RunError::Unreadable{"it ended without answering"}, played.ended->value().errors);
  EXPECT_EQ(error.text(), "The AI engine failed: Error: Invalid model name");
}

TEST_F(RunProcess, finds_the_program_before_starting_it_and_says_when_there_is_none) {
  claude_.run().line("found");
  auto first_line = [&]() -> awaitable<Ran<std::string>> {
    auto inv = invocation();
    // No path is passed here, unlike with start_program: write_prompt looks the program up itself,
    // which is the step under test.
    auto started = co_await conversation::write_prompt(std::move(inv));
    if (!started) co_return run_failure<std::string>(started.error());
    auto deadline = Clock::now() + 20s;
    auto line = co_await conversation::next_line(started->output(), deadline);
    co_return std::get<std::string>(line);
  };
  auto found = testing::run_task(runtime_.executor(), first_line());
  ASSERT_TRUE(found.ok()) << found.error().text();
  EXPECT_EQ(found.value(), "found");
  EXPECT_EQ(claude_.runs().at(0).argv.at(0), claude_.program().string());

  // Nowhere: an empty PATH folder, a home without it, no fixed folders.
  auto empty = home_.path() / "empty";
  std::filesystem::create_directories(empty);
  // Copied into strings, because the setenv calls below may invalidate the pointers getenv
  // returned.
  std::string old_path = std::getenv("PATH"), old_home = std::getenv("HOME");
  auto old_fixed = claude_fixed_folders();
  ::setenv("PATH", empty.c_str(), 1);
  ::setenv("HOME", home_.path().c_str(), 1);
  claude_fixed_folders() = {};
  auto missing = testing::run_task(runtime_.executor(), first_line());
  ::setenv("PATH", old_path.c_str(), 1);
  ::setenv("HOME", old_home.c_str(), 1);
  // All three places are restored before the assertions, since a failed ASSERT returns at once and
  // would leave later tests without a program to find.
  claude_fixed_folders() = old_fixed;
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text(), "The AI engine is not installed: see Settings");
  EXPECT_EQ(claude_.runs().size(), 1u);
}

TEST_F(RunProcess, a_program_that_cannot_start_is_the_start_error) {
  auto not_executable = home_.path() / "claude-text";
  // A file made this way has no execute permission, so running it is refused with "Permission
  // denied". The temporary stream closes at the end of the statement, before the start.
  std::ofstream(not_executable) << "not a program";
  struct Case {
    std::filesystem::path program;
    std::string text;
  };
  const std::vector<Case> cases{
      {home_.path() / "missing", "The AI engine could not start: No such file or directory"},
      {not_executable, "The AI engine could not start: Permission denied"},
  };
  for (const auto& c : cases) {
    auto started = testing::run_task(runtime_.executor(), conversation::start_program(c.program, invocation()));
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error().text(), c.text);
  }
}

}  // namespace
}  // namespace quorvel::agent
