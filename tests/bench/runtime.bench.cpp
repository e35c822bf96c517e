#include <benchmark/benchmark.h>

#include <atomic>
#include <future>

#include "runtime/runtime.hpp"
#include "runtime/sync.hpp"

namespace {

using namespace quorvel;

// The cost of a wake-up handed from one task to another on the shared runtime.
void wake_signal_round_trip(benchmark::State& state) {
  runtime::Runtime rt(2);
  runtime::WakeSignal ping(rt.executor()), pong(rt.executor());
  std::atomic<bool> done{false};
  runtime::spawn(rt.executor(), [&]() -> awaitable<void> {
    while (!done) {
      co_await ping.wait();
      pong.notify();
    }
  }, "echo");
  for (auto _ : state) {
    ping.notify();
    std::promise<void> p;
    runtime::spawn(rt.executor(), [&]() -> awaitable<void> { co_await pong.wait(); p.set_value(); }, "wait");
    p.get_future().wait();
  }
  done = true;
  ping.notify();
}
BENCHMARK(wake_signal_round_trip);

}  // namespace
