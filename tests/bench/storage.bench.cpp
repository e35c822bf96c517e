// The local database and the event log: migrating a new file to the last version, appending
// 100,000 entries to the log (compactions included, as they fire), and appending long entries to a
// log at its size limit (how often a compaction runs, and the longest an append waits).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include <nlohmann/json.hpp>

#include "storage/db.hpp"
#include "storage/log_file.hpp"
#include "support/temp_home.hpp"

namespace {

void migrate_a_new_file(benchmark::State& state) {
  quorvel::testing::TempHome home;
  int n = 0;
  for (auto _ : state) {
    const auto path = home.path() / ("quorvel-" + std::to_string(n++) + ".db");
    auto opened = quorvel::db::open(path);
    if (!opened) state.SkipWithError(opened.error().message.c_str());
    benchmark::DoNotOptimize(opened);
  }
}
BENCHMARK(migrate_a_new_file)->Unit(benchmark::kMillisecond);

void append_100000_entries(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    quorvel::testing::TempHome home;
    quorvel::logs::Log log(home.path() / "logs.jsonl");
    log.compacted_at = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    const nlohmann::ordered_json context = {{"method", "GET"}, {"path", "/v1/orgs/o1/leads"}, {"status", 200}};
    state.ResumeTiming();
    for (int i = 0; i < 100000; ++i) {
      quorvel::logs::append(log, quorvel::logs::Level::info, "api-answered", "The server answered 200 in 84 ms", context);
    }
  }
}
BENCHMARK(append_100000_entries)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same appends without a compaction: one open, write, size read and close each.
void append_between_compactions(benchmark::State& state) {
  quorvel::testing::TempHome home;
  quorvel::logs::Log log(home.path() / "logs.jsonl");
  const nlohmann::ordered_json context = {{"method", "GET"}, {"path", "/v1/orgs/o1/leads"}, {"status", 200}};
  for (auto _ : state) {
    log.writes = 0;
    log.compacted_at = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    quorvel::logs::append(log, quorvel::logs::Level::info, "api-answered", "The server answered 200 in 84 ms", context);
  }
}
BENCHMARK(append_between_compactions)->Unit(benchmark::kMicrosecond);

// Entries of 2,000 characters (10,000 of them) appended to a log that starts at its 15 MiB limit.
void append_long_entries_at_the_size_limit(benchmark::State& state) {
  namespace logs = quorvel::logs;
  using clock = std::chrono::steady_clock;
  for (auto _ : state) {
    state.PauseTiming();
    quorvel::testing::TempHome home;
    logs::Log log(home.path() / "logs.jsonl");
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    log.compacted_at = now;
    const std::string message(2000, 'x');
    const std::string line =
        logs::serialise({now, logs::Level::info, "tool-called", message, nlohmann::ordered_json::object()}) + "\n";
    {
      std::ofstream out(log.path, std::ios::binary);
      for (std::uint64_t size = 0; size + line.size() <= logs::size_limit; size += line.size()) out << line;
    }
    state.ResumeTiming();
    int compactions = 0;
    clock::duration longest{};
    for (std::int64_t i = 0; i < state.range(0); ++i) {
      const auto start = clock::now();
      logs::append(log, logs::Level::info, "tool-called", message, nlohmann::ordered_json::object());
      longest = std::max(longest, clock::now() - start);
      if (log.writes.load() == 0) ++compactions;
    }
    state.counters["compactions"] = compactions;
    state.counters["longest_stall_ms"] = std::chrono::duration<double, std::milli>(longest).count();
  }
}
BENCHMARK(append_long_entries_at_the_size_limit)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
