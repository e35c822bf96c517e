#include "agent/run_groups.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>

#include "support/fake_claude.hpp"
#include "support/groups.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace quorvel::agent {
namespace {

using namespace std::chrono_literals;

using testing::gone_pid;
using testing::SleepingGroup;

std::string line(int owner, std::uint64_t owner_start, int leader, std::uint64_t leader_start) {
  return std::to_string(owner) + ' ' + std::to_string(owner_start) + ' ' + std::to_string(leader) + ' ' +
         std::to_string(leader_start) + '\n';
}

TEST(RunGroups, reads_the_start_time_of_a_process_and_nothing_of_one_that_is_gone) {
  auto self = run_groups::start_time(::getpid());
  ASSERT_TRUE(self);
  EXPECT_EQ(run_groups::start_time(::getpid()), self);
  EXPECT_FALSE(run_groups::start_time(gone_pid()));
  EXPECT_FALSE(run_groups::start_time(0));
}

TEST(RunGroups, a_start_ends_the_groups_a_killed_run_left_and_never_a_reused_pid) {
  testing::TempHome home;
  SleepingGroup left, reused, kept;
  ASSERT_GT(left.member(), 0);
  ASSERT_GT(reused.member(), 0);
  ASSERT_GT(kept.member(), 0);
  const auto left_start = run_groups::start_time(left.leader()).value();
  const auto reused_start = run_groups::start_time(reused.leader()).value();
  const auto kept_start = run_groups::start_time(kept.leader()).value();
  const auto self_start = run_groups::start_time(::getpid()).value();
  const int dead = gone_pid();

  const auto marker = home.path() / run_groups::marker_name;
  std::ofstream(marker) << line(dead, 1, left.leader(), left_start)
                        // The pid the killed run noted is another process's now: its start time differs.
                        << line(dead, 1, reused.leader(), reused_start + 1)
                        // A member is not its group's leader.
                        << line(dead, 1, left.member(), run_groups::start_time(left.member()).value())
                        // A run that still goes on keeps its groups.
                        << line(::getpid(), self_start, kept.leader(), kept_start)
                        << "not a line\n";

  EXPECT_EQ(run_groups::end_left_over(marker), 1);
  EXPECT_TRUE(testing::eventually([&] { return !left.running(); }, 60s)) << "the leader";
  EXPECT_TRUE(testing::eventually([&] { return testing::process_gone(left.member()); }, 60s)) << "its group";
  EXPECT_TRUE(reused.running());
  EXPECT_FALSE(testing::process_gone(reused.member()));
  EXPECT_TRUE(kept.running());
  EXPECT_FALSE(testing::process_gone(kept.member()));
  // The marker holds this process's groups alone.
  const auto kept_lines = testing::slurp(marker);
  for (const auto& g : {&left, &reused, &kept})
    EXPECT_EQ(kept_lines.find(" " + std::to_string(g->leader()) + " "), std::string::npos) << kept_lines;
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
