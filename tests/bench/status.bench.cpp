// The status with every answer of the fake API server 50 ms late: how long it takes with the run
// order's snapshot cached and without it, against the sum of the delays, and how many of its
// requests are in flight together (counted on the server's hold gate).

#include <benchmark/benchmark.h>

#include <chrono>
#include <future>
#include <string>

#include "app_state.hpp"
#include "state/shared.hpp"
#include "storage/db.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"
#include "support/status_server.hpp"

namespace {

using namespace quorvel;
using namespace std::chrono_literals;

constexpr auto late = 50ms;

class StatusBench : public testing::AppHarness {
 public:
  StatusBench() {
    start(R"({"token":"t","org":"o1"})", [this](state::Parts& parts) {
      parts.database = db::open(folder() / "quorvel.db").value();
    });
  }

  bool status() { return call("status").ok; }

  // The requests of one status held on a gate until every one has arrived.
  std::size_t in_flight(bool cached, std::size_t expected) {
    testing::route_status(fake(), "o1");
    if (cached && !testing::run_task(state()->executor, state()->run_order_snapshot()).ok()) return 0;
    if (!cached) state()->run_order.clear();
    const std::string gate = "flight-" + std::to_string(++gates_);
    testing::route_status(fake(), "o1", {}, gate);
    auto answering = std::async(std::launch::async, [this] { return status(); });
    fake().wait_for_holding(expected, gate, 5s);
    const auto held = fake().holding(gate);
    fake().release(gate);
    answering.get();
    return held;
  }

 private:
  int gates_ = 0;
};

StatusBench& fixture() {
  static StatusBench bench;
  return bench;
}

void run_status(benchmark::State& s, bool cached, std::size_t requests) {
  auto& bench = fixture();
  const auto held = bench.in_flight(cached, requests);
  testing::route_status(bench.fake(), "o1", {}, {}, late);
  for (auto _ : s) {
    s.PauseTiming();
    if (!cached) bench.state()->run_order.clear();
    s.ResumeTiming();
    if (!bench.status()) s.SkipWithError("the status failed");
  }
  s.counters["in_flight"] = static_cast<double>(held);
  // Each request after the last, as if they were sent one after another.
  s.counters["delays_sum_ms"] = static_cast<double>(requests * late.count());
}

// The snapshot is built once before the timing and served from its slot for its life (20 s).
void StatusSnapshotCached(benchmark::State& s) { run_status(s, true, 11); }
BENCHMARK(StatusSnapshotCached)->Unit(benchmark::kMillisecond)->UseRealTime();

void StatusSnapshotBuilt(benchmark::State& s) { run_status(s, false, 14); }
BENCHMARK(StatusSnapshotBuilt)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
