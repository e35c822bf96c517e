#include "agent/run_groups.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "agent/process.hpp"
#include "support/fake_claude.hpp"
#include "support/groups.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace quorvel::agent {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::AdoptedGroup;
using testing::gone_pid;
using testing::has_ended;
using testing::SleepingGroup;

std::string line(int owner, std::uint64_t owner_start, int leader, std::uint64_t leader_start) {
  return std::to_string(owner) + ' ' + std::to_string(owner_start) + ' ' + std::to_string(leader) + ' ' +
         std::to_string(leader_start) + '\n';
}

// A line of a run that is gone naming the group, with its leader's true start time.
std::string left_by_a_gone_run(int leader) {
  return line(gone_pid(), 1, leader, run_groups::start_time(leader).value_or(0));
}

void wear_the_mark() { run_groups::wear_guard_mark(run_groups::command_line()); }

// The guard of a run that ended without it: this program, marked, adopted by the system.
AdoptedGroup::Options left_over_guard() { return {.dress = &wear_the_mark}; }

// Kills sent while a test runs, recorded and never sent.
std::vector<std::pair<int, int>> recorded;
int record(int pid, int signal) {
  recorded.emplace_back(pid, signal);
  return 0;
}
struct Recording {
  Recording() {
    recorded.clear();
    run_groups::signal_with(&record);
  }
  ~Recording() { run_groups::signal_with(nullptr); }
};

TEST(RunGroups, reads_the_start_time_of_a_process_and_nothing_of_one_that_is_gone) {
  auto self = run_groups::start_time(::getpid());
  ASSERT_TRUE(self);
  EXPECT_EQ(run_groups::start_time(::getpid()), self);
  EXPECT_FALSE(run_groups::start_time(gone_pid()));
  EXPECT_FALSE(run_groups::start_time(0));
}

// Each group but the first fails one of the tests a left-over guard passes.
TEST(RunGroups, a_start_ends_the_guard_a_killed_run_left_and_nothing_that_is_not_one) {
  testing::TempHome home;
  AdoptedGroup left(left_over_guard());
  // `setsid sleep`: an unrelated group of the same user.
  AdoptedGroup unrelated({.path = "/bin/sleep", .args = {"sleep", "100000"}});
  AdoptedGroup other_program({.path = "/bin/sleep", .args = {std::string(run_groups::guard_mark), "100000"}});
  AdoptedGroup unmarked({});
  AdoptedGroup reused(left_over_guard()), kept(left_over_guard());
  for (const auto* g : {&left, &unrelated, &other_program, &unmarked, &reused, &kept}) ASSERT_GT(g->member(), 0);
  // A guard of this process's own, whose starter runs.
  asio::io_context context;
  auto started = Process::start("/bin/sleep", {"100000"}, "/", context.get_executor());
  ASSERT_TRUE(started.ok());
  const int guard = started->pid();
  const auto cmdline = testing::slurp("/proc/" + std::to_string(guard) + "/cmdline");
  EXPECT_EQ(cmdline.substr(0, run_groups::guard_mark.size() + 1), std::string(run_groups::guard_mark) + '\0');
  const auto self_start = run_groups::start_time(::getpid()).value();

  const auto marker = home.path() / run_groups::marker_name;
  std::ofstream(marker) << left_by_a_gone_run(left.leader()) << left_by_a_gone_run(unrelated.leader())
                        << left_by_a_gone_run(other_program.leader()) << left_by_a_gone_run(unmarked.leader())
                        << left_by_a_gone_run(guard)
                        // The pid the killed run noted is another process's now: its start time differs.
                        << line(gone_pid(), 1, reused.leader(), run_groups::start_time(reused.leader()).value() + 1)
                        // A member is not its group's leader.
                        << left_by_a_gone_run(left.member())
                        // A run that still goes on keeps its groups.
                        << line(::getpid(), self_start, kept.leader(), run_groups::start_time(kept.leader()).value())
                        << "not a line\n";

  EXPECT_EQ(run_groups::end_left_over(marker), 1);
  EXPECT_TRUE(testing::eventually([&] { return has_ended(left.leader()); }, 60s)) << "the leader";
  EXPECT_TRUE(testing::eventually([&] { return has_ended(left.member()); }, 60s)) << "its group";
  const std::pair<const char*, const AdoptedGroup*> spared[] = {
      {"an unrelated group", &unrelated}, {"another program wearing the mark", &other_program},
      {"this program unmarked", &unmarked},  {"a reused pid", &reused},
      {"a running run's", &kept}};
  for (const auto& [what, g] : spared) {
    EXPECT_FALSE(has_ended(g->leader())) << what;
    EXPECT_FALSE(has_ended(g->member())) << what;
  }
  EXPECT_FALSE(has_ended(guard)) << "a guard whose starter runs";
  // The marker holds this process's groups alone.
  const auto kept_lines = testing::slurp(marker);
  for (const auto* g : {&left, &unrelated, &kept})
    EXPECT_EQ(kept_lines.find(" " + std::to_string(g->leader()) + " "), std::string::npos) << kept_lines;
}

TEST(RunGroups, never_signals_this_process_group_nor_a_pid_of_one_or_below) {
  testing::TempHome home;
  Recording recording;
  const auto marker = home.path() / run_groups::marker_name;
  const int own = ::getpgrp();
  std::ofstream(marker) << left_by_a_gone_run(own) << left_by_a_gone_run(1) << line(gone_pid(), 1, 0, 0)
                        << line(gone_pid(), 1, -1, 0) << line(gone_pid(), 1, -own, 0);
  EXPECT_EQ(run_groups::end_left_over(marker), 0);
  EXPECT_TRUE(recorded.empty()) << recorded.front().first;
}

// Pid 1 of a namespace of its own, looking like a guard in every other way: this program, marked,
// its group's leader, its parent outside. Answers the kills it recorded, or -1 when the system
// gives no namespace.
int kills_as_pid_one(const fs::path& marker) {
  int told[2];
  if (::pipe2(told, O_CLOEXEC) != 0) return -1;
  const pid_t outer = ::fork();
  if (outer == 0) {
    if (::unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) ::_exit(2);
    const pid_t first = ::fork();
    if (first == 0) {
      int kills = -1;
      if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
          ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0 && ::setsid() == 1) {
        wear_the_mark();
        std::ofstream(marker) << line(gone_pid(), 1, 1, run_groups::start_time(1).value_or(0));
        run_groups::signal_with(&record);
        run_groups::end_left_over(marker);
        kills = static_cast<int>(recorded.size());
      }
      (void)!::write(told[1], &kills, sizeof kills);
      ::_exit(0);
    }
    int raw = 0;
    ::waitpid(first, &raw, 0);
    ::_exit(0);
  }
  ::close(told[1]);
  int kills = -1;
  if (::read(told[0], &kills, sizeof kills) != sizeof kills) kills = -1;
  ::close(told[0]);
  int raw = 0;
  ::waitpid(outer, &raw, 0);
  return kills;
}

TEST(RunGroups, pid_one_is_never_signalled_even_when_it_looks_like_a_guard) {
  testing::TempHome home;
  const int kills = kills_as_pid_one(home.path() / run_groups::marker_name);
  if (kills < 0) GTEST_SKIP() << "no PID namespace to be pid 1 in";
  EXPECT_EQ(kills, 0);
}

// Runs a start's reading of the marker on a thread of its own; a start that waits is let go by
// opening the FIFO's other end, and counted as a failure.
int end_left_over_without_waiting(const fs::path& marker, bool& waited) {
  auto ending = std::async(std::launch::async, [&] { return run_groups::end_left_over(marker); });
  waited = ending.wait_for(60s) != std::future_status::ready;
  if (waited) {
    int writer = ::open(marker.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
  }
  return ending.get();
}

TEST(RunGroups, a_marker_that_is_a_fifo_a_link_or_too_large_is_not_read) {
  testing::TempHome home;
  const auto marker = home.path() / run_groups::marker_name;
  AdoptedGroup left(left_over_guard());
  ASSERT_GT(left.member(), 0);
  const auto named = left_by_a_gone_run(left.leader());

  ASSERT_EQ(::mkfifo(marker.c_str(), 0600), 0);
  bool waited = false;
  EXPECT_EQ(end_left_over_without_waiting(marker, waited), 0);
  EXPECT_FALSE(waited) << "the start waited on a FIFO";
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(marker))) << "the marker was not written anew";

  const auto elsewhere = home.path() / "elsewhere";
  std::ofstream(elsewhere) << named;
  fs::remove(marker);
  fs::create_symlink(elsewhere, marker);
  EXPECT_EQ(run_groups::end_left_over(marker), 0);
  EXPECT_FALSE(has_ended(left.leader())) << "a link was followed";

  // A sparse file: only its size is large.
  fs::remove(marker);
  std::ofstream(marker) << named;
  fs::resize_file(marker, 100 << 20);
  EXPECT_EQ(run_groups::end_left_over(marker), 0);
  EXPECT_FALSE(has_ended(left.leader())) << "a marker of 100 MB was read";

  // One byte past the bound is too much; at the bound the same line is read.
  fs::remove(marker);
  std::ofstream(marker) << named;
  fs::resize_file(marker, run_groups::marker_most + 1);
  EXPECT_EQ(run_groups::end_left_over(marker), 0);
  std::ofstream(marker) << named;
  fs::resize_file(marker, run_groups::marker_most);
  EXPECT_EQ(run_groups::end_left_over(marker), 1);
  EXPECT_TRUE(testing::eventually([&] { return has_ended(left.leader()); }, 60s));
}

TEST(RunGroups, the_marker_follows_the_groups_this_process_started_and_reaped) {
  testing::TempHome home;
  const auto marker = home.path() / run_groups::marker_name;
  run_groups::keep_in(marker);
  SleepingGroup one;
  run_groups::started(one.leader());
  const auto self = line(::getpid(), run_groups::start_time(::getpid()).value(), one.leader(),
                         run_groups::start_time(one.leader()).value());
  EXPECT_NE(testing::slurp(marker).find(self), std::string::npos);
  run_groups::ended(one.leader());
  EXPECT_EQ(testing::slurp(marker).find(self), std::string::npos);
  run_groups::keep_in({});
}

}  // namespace
}  // namespace quorvel::agent
