#pragma once
// The CPU time processes have run, for the benchmarks that count a call's, a key's or a frame's cost
// in each process and thread that did the work.

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/process.hpp"

namespace quorvel::testing {

// The CPU time all the process's threads have run, in milliseconds (/proc/PID/task/*/schedstat, in
// nanoseconds, where /proc/PID/stat counts whole ticks); 0 for a process gone.
inline double cpu_ms_of(int pid) {
  double ns = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "schedstat");
    double ran = 0;
    if (in >> ran) ns += ran;
  }
  return ns / 1e6;
}

// The CPU time one thread of the process has run, in milliseconds; 0 for a thread gone.
inline double thread_cpu_ms_of(int pid, int tid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/schedstat");
  double ran = 0;
  return in >> ran ? ran / 1e6 : 0;
}

// The processes below `pid` (at any depth) whose name starts with `name`.
inline std::vector<int> processes_below(int pid, std::string_view name) {
  std::vector<int> found, next = children_of(pid);
  while (!next.empty()) {
    const int at = next.back();
    next.pop_back();
    if (process_stat(at).name.starts_with(name)) found.push_back(at);
    for (int child : children_of(at)) next.push_back(child);
  }
  return found;
}

}  // namespace quorvel::testing
