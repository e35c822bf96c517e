#pragma once
// The CPU time processes have run, for the window's benchmarks that count a key's or a frame's cost
// in the engine's processes as well as in the program's own.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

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
  struct Seen {
    int parent = 0;
    std::string name;
  };
  std::map<int, Seen> all;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const auto file = entry.path().filename().string();
    if (file.empty() || file.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name in brackets may hold spaces; the state and the parent come after it.
    const auto open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 4 >= stat.size()) continue;
    all[std::stoi(file)] = {std::atoi(stat.c_str() + close + 4), stat.substr(open + 1, close - open - 1)};
  }
  std::vector<int> found;
  for (const auto& [at, seen] : all) {
    if (!seen.name.starts_with(name)) continue;
    for (int up = seen.parent; up > 1; up = all.contains(up) ? all[up].parent : 0)
      if (up == pid) {
        found.push_back(at);
        break;
      }
  }
  return found;
}

}  // namespace quorvel::testing
