// The event-log tool over a full log (50,000 entries, about 15 MiB): milliseconds per call, and the
// longest an append made meanwhile from another thread waits for the log.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "mcp/logs.hpp"
#include "mcp/router.hpp"
#include "runtime/runtime.hpp"
#include "storage/log_file.hpp"
#include "support/temp_home.hpp"

namespace {

namespace logs = quorvel::logs;
namespace event_log = quorvel::mcp::event_log;
using Clock = std::chrono::steady_clock;

// Entries of about 280 bytes, the newest now: room is left under the size limit for the appends
// made while the benchmark runs, so that none of them sets off a compaction.
void write_full_log(const std::filesystem::path& path) {
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  std::ofstream out(path, std::ios::binary);
  const std::string message(150, 'm');
  for (int i = 0; i < 50000; ++i) {
    nlohmann::ordered_json context = {{"path", "/v1/orgs/o1/leads"}, {"status", 200}, {"ms", i % 900}};
    logs::Level level = i % 97 == 0 ? logs::Level::warn : logs::Level::info;
    out << logs::serialise({now - (50000 - i), level, "api-answered", message, context}) << '\n';
  }
}

void get_logs_over_a_full_log(benchmark::State& state) {
  static quorvel::testing::TempHome home;
  if (!logs::installed()) {
    write_full_log(home.path() / "logs.jsonl");
    logs::init(home.path());
  }
  logs::Log* log = logs::installed();
  if (!log) return state.SkipWithError("the log did not open");
  state.counters["bytes"] = double(std::filesystem::file_size(log->path));

  quorvel::runtime::Runtime runtime{2};
  auto app = std::make_shared<quorvel::AppState>(runtime.executor(), quorvel::AppState::Parts{});
  auto server = quorvel::mcp::Server::create(app);

  std::atomic<bool> stop{false};
  std::atomic<long long> longest_us{0};
  std::atomic<int> appended{0};
  std::thread appender([&] {
    // Fewer than the appends that set off a compaction by count.
    while (!stop && appended < 4000) {
      const auto began = Clock::now();
      logs::record(logs::Level::info, "bench-appended", "an append while the log is read");
      const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - began).count();
      longest_us = std::max<long long>(longest_us, waited);
      ++appended;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });

  event_log::LogsArgs args;
  args.level = logs::Level::warn;
  args.limit = 100;
  for (auto _ : state) {
    auto answered = boost::asio::co_spawn(
        runtime.executor(),
        [&]() -> quorvel::awaitable<std::optional<quorvel::core::Result<event_log::Logged>>> {
          auto reading = event_log::get_logs(server, args);
          co_return co_await std::move(reading);
        },
        boost::asio::use_future);
    auto logged = *answered.get();
    if (!logged) return state.SkipWithError(logged.error().message.c_str());
    benchmark::DoNotOptimize(logged);
  }
  stop = true;
  appender.join();
  state.counters["longest_append_wait_ms"] = double(longest_us.load()) / 1000.0;
  state.counters["appends"] = appended.load();
}
BENCHMARK(get_logs_over_a_full_log)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
