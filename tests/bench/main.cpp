#include <benchmark/benchmark.h>

#include <cstdio>

#include "base/memory.hpp"
#include "goals.hpp"

// Every benchmark times the application's allocator as the application sets it at start, and so does
// each floor beside it in the same process.
int main(int argc, char** argv) {
  quorvel::memory::fix_thresholds();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const auto& missed = quorvel::bench::missed_goals().missed;
  for (const auto& goal : missed) std::fprintf(stderr, "goal missed: %s\n", goal.c_str());
  return missed.empty() ? 0 : 1;
}
