#include <benchmark/benchmark.h>

#include <cstdio>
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

// One object of 95,227 distinct members, a 1 MiB line's worth, beside its floor: the same names and
// values one after another in an array.
std::string many_members(bool object) {
  std::string text = object ? "{" : "[";
  for (int i = 0; i < 95'227; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%06d", i);
    text += (i ? ",\"" : "\"") + std::string(name) + (object ? "\":0" : "\",0");
  }
  return text + (object ? "}" : "]");
}

void read_an_object_of_95227_members(benchmark::State& state) {
  static const std::string text = many_members(true);
  for (auto _ : state) {
    auto value = json::parse_strict(text);
    if (!value || value->size() != 95'227) state.SkipWithError("the object was not read whole");
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(read_an_object_of_95227_members)->Unit(benchmark::kMillisecond);

void read_an_array_of_as_many_names_and_values_floor(benchmark::State& state) {
  static const std::string text = many_members(false);
  for (auto _ : state) {
    auto value = json::parse_strict(text);
    if (!value) state.SkipWithError("the array was not read");
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(read_an_array_of_as_many_names_and_values_floor)->Unit(benchmark::kMillisecond);

}  // namespace
