// Start-up of the window application: from exec to the main window showing its page. Needs the
// test display (DISPLAY); each run starts the real executable in a fresh HOME.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "support/process.hpp"
#include "support/temp_home.hpp"
#include "support/x11_probe.hpp"

namespace quorvel::testing {
namespace {

using namespace std::chrono_literals;

void BM_exec_to_page_shown(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display");
    return;
  }
  for (auto _ : state) {
    TempHome home;
    ProcessOptions options;
    options.env = home.env();
    auto start = std::chrono::steady_clock::now();
    Child app(quorvel_executable(), {}, options);
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() - start < 60s) {
      for (const auto& w : windows_of(app.pid())) {
        if (w.viewable && shows_more_than_one_colour(w.id)) shown = true;
      }
      if (!shown) std::this_thread::sleep_for(10ms);
    }
    auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
    app.kill();
    if (!shown) {
      state.SkipWithError("the window never showed its page");
      return;
    }
    state.SetIterationTime(elapsed.count());
  }
}
BENCHMARK(BM_exec_to_page_shown)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel::testing
