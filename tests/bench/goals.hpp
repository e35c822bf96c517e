#pragma once
// A figure past its goal: the benchmark that measured it names it here, and once every benchmark asked
// for has run the program says which missed and ends with status 1, its figures printed as ever.

#include <mutex>
#include <string>
#include <vector>

namespace quorvel::bench {

struct MissedGoals {
  std::mutex lock;
  std::vector<std::string> missed;
};

inline MissedGoals& missed_goals() {
  static MissedGoals goals;
  return goals;
}

inline void missed_goal(std::string what) {
  auto& goals = missed_goals();
  std::lock_guard guard(goals.lock);
  goals.missed.push_back(std::move(what));
}

}  // namespace quorvel::bench
