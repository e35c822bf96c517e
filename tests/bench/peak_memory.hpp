#pragma once
// Peak memory of one run of a body, read from /proc/self/status.

#include <fstream>
#include <string>
#include <string_view>

namespace quorvel::bench {

// A field of /proc/<process>/status, in kB: this process's, or another's by its id.
inline double status_kb(std::string_view field, const std::string& process = "self") {
  std::ifstream status("/proc/" + process + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(field)) return std::stod(line.substr(field.size() + 1));
  return 0;
}

// How far the resident set grows above where it stood, at its peak, while body runs once. Writing 5
// to clear_refs resets the peak to the present size. Measured before the timed runs, whose freed
// memory the allocator keeps and would hide the growth.
template <class Body>
double peak_growth_kb(Body body) {
  std::ofstream("/proc/self/clear_refs") << "5";
  double before = status_kb("VmRSS:");
  body();
  return status_kb("VmHWM:") - before;
}

}  // namespace quorvel::bench
