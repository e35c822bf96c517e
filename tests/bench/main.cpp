#include <benchmark/benchmark.h>

#include "base/memory.hpp"

// Every benchmark times the application's allocator as the application sets it at start, and so does
// each floor beside it in the same process.
int main(int argc, char** argv) {
  quorvel::memory::fix_thresholds();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
