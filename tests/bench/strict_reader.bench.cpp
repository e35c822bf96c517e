#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "core/json/codec.hpp"

namespace {

namespace json = quorvel::core::json;

// A line of 8 MiB of "[", as a same-user process could send it through the socket.
const std::string& brackets() {
  static const std::string text(8 * 1024 * 1024, '[');
  return text;
}

// A field of /proc/self/status, in kB.
double status_kb(std::string_view field) {
  std::ifstream status("/proc/self/status");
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

void refuse_8_mib_of_brackets(benchmark::State& state) {
  brackets();
  state.counters["peak_growth_kb"] = peak_growth_kb([] { benchmark::DoNotOptimize(json::parse_strict(brackets())); });
  for (auto _ : state) {
    auto value = json::parse_strict(brackets());
    if (value) state.SkipWithError("8 MiB of \"[\" was accepted");
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(refuse_8_mib_of_brackets)->Unit(benchmark::kMillisecond);

// The baseline: the library's own parser, which has no depth limit, builds the whole nesting first.
void parse_8_mib_of_brackets_baseline(benchmark::State& state) {
  brackets();
  state.counters["peak_growth_kb"] = peak_growth_kb([] {
    benchmark::DoNotOptimize(json::Value::parse(brackets(), nullptr, /*allow_exceptions=*/false));
  });
  for (auto _ : state) {
    auto value = json::Value::parse(brackets(), nullptr, /*allow_exceptions=*/false);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(parse_8_mib_of_brackets_baseline)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
