// Start-up of the window application: from exec to the main window showing its page, beside the same
// for a bare WebKitGTK window showing a page of two colours (bare_window/), the floor of any window on
// this web view; target: at most 100 ms over it. Needs the test display (DISPLAY); each run starts
// the program in a fresh HOME, the application and the bare window taking turns.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "support/process.hpp"
#include "support/temp_home.hpp"
#include "support/x11_probe.hpp"

namespace quorvel::testing {
namespace {

using namespace std::chrono_literals;

// Seconds from exec until a window of the program is mapped and shows more than one colour, or none
// when it never does within a minute. A window just mapped can show a stray frame for a few
// milliseconds before its web view has drawn anything, so the page counts as shown from the first
// look of a run of looks that all see it, lasting at least `held`.
std::optional<double> seconds_to_shown(const std::string& program) {
  constexpr auto held = 40ms;
  TempHome home;
  ProcessOptions options;
  options.env = home.env();
  auto start = std::chrono::steady_clock::now();
  Child child(program, {}, options);
  bool seen = false;  // by every look since `since`
  std::chrono::steady_clock::time_point since;
  while (std::chrono::steady_clock::now() - start < 60s) {
    bool shown = false;
    for (const auto& w : windows_of(child.pid())) {
      if (w.viewable && shows_more_than_one_colour(w.id)) shown = true;
    }
    auto looked = std::chrono::steady_clock::now();
    if (shown && !seen) since = looked;
    seen = shown;
    if (seen && std::chrono::steady_clock::now() - since >= held) break;
    std::this_thread::sleep_for(5ms);
  }
  child.kill();
  if (!seen || std::chrono::steady_clock::now() - since < held) return std::nullopt;
  return std::chrono::duration<double>(since - start).count();
}

void BM_exec_to_page_shown(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display");
    return;
  }
  double app = 0, bare = 0;
  for (auto _ : state) {
    auto ours = seconds_to_shown(quorvel_executable());
    if (!ours) return state.SkipWithError("the window never showed its page");
    auto floor = seconds_to_shown(QUORVEL_BARE_WINDOW);
    if (!floor) return state.SkipWithError("the bare WebKitGTK window never showed its page");
    app += *ours;
    bare += *floor;
    state.SetIterationTime(*ours);
  }
  const double runs = double(state.iterations());
  state.counters["bare_webkitgtk_ms"] = bare / runs * 1000;
  state.counters["over_bare_ms"] = (app - bare) / runs * 1000;  // target: at most 100
}
BENCHMARK(BM_exec_to_page_shown)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel::testing
