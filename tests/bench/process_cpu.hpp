#pragma once
// The CPU time processes have run, for the benchmarks that count a call's, a key's or a frame's cost
// in each process and thread that did the work.

#include <time.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/process.hpp"

namespace quorvel::testing {

// The CPU time all the process's threads have run, in milliseconds, by its CPU clock: it keeps what
// threads that ended ran, which a sum of the live threads' counts would lose. 0 for a process gone.
inline double cpu_ms_of(int pid) {
  clockid_t clock{};
  timespec t{};
  if (::clock_getcpuclockid(pid, &clock) != 0 || ::clock_gettime(clock, &t) != 0) return 0;
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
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
