#include <benchmark/benchmark.h>

#include <atomic>
#include <future>

#include <boost/asio/use_future.hpp>

#include "runtime/awaiting.hpp"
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

// A thousand waits on a task that answers at once, as a command's answer and a tool's result wait on
// their handler: through one body for every type (run_into), through a named Awaiting, and plainly,
// the floor.
awaitable<int> answers_at_once(int n) { co_return n; }

enum class Wait { plain, any_task, named };

awaitable<long> thousand_waits(Wait wait) {
  long sum = 0;
  for (int i = 0; i < 1000; ++i) {
    switch (wait) {
      case Wait::plain: sum += co_await answers_at_once(i); break;
      case Wait::any_task: {
        int out = 0;
        auto take = [](int n, void* o) { *static_cast<int*>(o) = n; };
        co_await runtime::run_into(runtime::AnyTask(answers_at_once(i), take), &out);
        sum += out;
        break;
      }
      case Wait::named: {
        runtime::Awaiting<long, int> named(answers_at_once(i));
        co_await named.start();
        sum += named.value();
        break;
      }
    }
  }
  co_return sum;
}

void thousand_waits_on_a_task(benchmark::State& state, Wait wait) {
  asio::io_context io;
  for (auto _ : state) {
    auto done = asio::co_spawn(io, thousand_waits(wait), asio::use_future);
    io.run();
    io.restart();
    benchmark::DoNotOptimize(done.get());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK_CAPTURE(thousand_waits_on_a_task, plain_floor, Wait::plain);
BENCHMARK_CAPTURE(thousand_waits_on_a_task, through_run_into, Wait::any_task);
BENCHMARK_CAPTURE(thousand_waits_on_a_task, through_awaiting, Wait::named);

}  // namespace
