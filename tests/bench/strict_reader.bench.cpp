#include <benchmark/benchmark.h>

#include <string>

#include "core/json/codec.hpp"
#include "peak_memory.hpp"

namespace {

namespace json = quorvel::core::json;

// A line of 8 MiB of "[", as a same-user process could send it through the socket.
const std::string& brackets() {
  static const std::string text(8 * 1024 * 1024, '[');
  return text;
}

using quorvel::bench::peak_growth_kb;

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
