// Start-up of the window application: from exec to the main window showing its page, beside the same
// for a bare WebKitGTK window showing a page of two colours (bare_window/), the floor of any window on
// this web view; target: at most 100 ms over it. Then the main process's own memory once its page is
// shown and its start has settled, beside the bare window's main process read the same way: its
// anonymous pages and its private ones (/proc/PID/smaps_rollup), which no other process's mapping
// of the same libraries changes, where PSS splits the shared libraries' pages with every copy of
// them on the machine; target: anonymous at most 40 MB. The application is read under its own
// allocator settings and again with glibc's fast bins kept (fast_bins/, preloaded). Needs the test
// display (DISPLAY); each run starts the program in a fresh HOME, the programs taking turns.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "support/process.hpp"
#include "support/temp_home.hpp"
#include "support/x11_probe.hpp"

namespace quorvel::testing {
namespace {

using namespace std::chrono_literals;

// A program started in a fresh HOME, and the seconds from exec until a window of it was mapped and
// showed more than one colour.
struct Shown {
  std::unique_ptr<TempHome> home;
  std::unique_ptr<Child> child;
  double seconds = 0;
};

// What a program that ended has left in its standard error, at most a line's worth.
std::string last_words(const Child& child) {
  ::fcntl(child.stderr_fd(), F_SETFL, O_NONBLOCK);
  std::string said(4096, '\0');
  const ssize_t got = ::read(child.stderr_fd(), said.data(), said.size());
  said.resize(got > 0 ? std::size_t(got) : 0);
  while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
  if (auto line = said.rfind('\n'); line != std::string::npos) said.erase(0, line + 1);
  return said.substr(0, 200);
}

// The program started and its page shown, or none when it never shows within a minute. A window just
// mapped can show a stray frame for a few milliseconds before its web view has drawn anything, so the
// page counts as shown from the first look of a run of looks that all see it, lasting at least `held`.
// `extra` is added to the program's environment; without `page`, a mapped window is enough.
// A loaded X server now and then resets a connection as it opens: the looks' own one is opened again,
// and a program whose connection was reset ends before it has a window; it is started again in a
// fresh HOME, its time counted from that start, up to three starts.
std::optional<Shown> start_shown(const std::string& program, const std::map<std::string, std::string>& extra = {},
                                 bool page = true) {
  constexpr auto held = 40ms;
  constexpr auto limit = 60s;
  constexpr int most_starts = 3;
  int starts = 0;
  Shown started;
  // Every look of the wait goes over one connection to the display, opened before the program starts.
  std::optional<DisplayLooks> looks;
  const auto first = std::chrono::steady_clock::now();
  auto start = first;
  bool seen = false;  // by every look since `since`
  std::chrono::steady_clock::time_point since;
  while (std::chrono::steady_clock::now() - first < limit) {
    if (!looks || !looks->opened()) looks.emplace();
    if (!looks->opened()) {
      std::this_thread::sleep_for(5ms);
      continue;
    }
    int status = 0;
    if (!started.child || started.child->ended(&status)) {
      if (started.child)
        std::fprintf(stderr, "%s ended before its window was shown (status %d: %s)\n", program.c_str(), status,
                     last_words(*started.child).c_str());
      if (starts == most_starts) return std::nullopt;
      started.home = std::make_unique<TempHome>();
      ProcessOptions options;
      options.env = started.home->env();
      options.limit = 600s;
      for (const auto& [name, value] : extra) options.env[name] = value;
      start = std::chrono::steady_clock::now();
      ++starts;
      started.child = std::make_unique<Child>(program, std::vector<std::string>{}, options);
      seen = false;
    }
    bool shown = false;
    for (const auto& w : looks->windows_of(started.child->pid())) {
      if (w.viewable && (!page || looks->shows_more_than_one_colour(w.id))) shown = true;
    }
    auto looked = std::chrono::steady_clock::now();
    if (shown && !seen) since = looked;
    seen = shown;
    if (seen && std::chrono::steady_clock::now() - since >= held) break;
    std::this_thread::sleep_for(5ms);
  }
  if (!seen || std::chrono::steady_clock::now() - since < held) return std::nullopt;
  started.seconds = std::chrono::duration<double>(since - start).count();
  return started;
}

std::optional<double> seconds_to_shown(const std::string& program) {
  auto shown = start_shown(program);
  if (!shown) return std::nullopt;
  shown->child->kill();
  return shown->seconds;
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

// A process's own pages, in kB, from /proc/PID/smaps_rollup.
struct OwnMemory {
  double anonymous = 0;
  double own = 0;  // Private_Clean + Private_Dirty
  double rss = 0;
  double pss = 0;
};

std::optional<OwnMemory> own_memory(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  if (!in) return std::nullopt;
  OwnMemory read;
  bool any = false;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string name;
    double kb = 0;
    if (!(fields >> name >> kb)) continue;
    any = true;
    if (name == "Anonymous:") read.anonymous = kb;
    else if (name == "Private_Clean:" || name == "Private_Dirty:") read.own += kb;
    else if (name == "Rss:") read.rss = kb;
    else if (name == "Pss:") read.pss = kb;
  }
  if (!any) return std::nullopt;
  return read;
}

// The main process's memory once its window is mapped and its start has settled: read every quarter
// second until its anonymous pages have moved by less than 256 kB over the last two seconds, for at
// most 30 s (its page is drawn well within that).
std::optional<OwnMemory> settled_memory(int pid) {
  std::vector<double> anonymous;
  std::optional<OwnMemory> last;
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < 30s) {
    last = own_memory(pid);
    if (!last) return std::nullopt;
    anonymous.push_back(last->anonymous);
    constexpr std::size_t window = 9;  // two seconds of looks
    if (anonymous.size() >= window) {
      auto [low, high] = std::minmax_element(anonymous.end() - window, anonymous.end());
      if (*high - *low < 256) break;
    }
    std::this_thread::sleep_for(250ms);
  }
  return last;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void BM_main_process_memory(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) return state.SkipWithError("needs a display");
  struct Program {
    const char* name;
    std::string path;
    std::map<std::string, std::string> extra;
    std::vector<OwnMemory> reads;
  };
  std::vector<Program> programs{
      {"app", quorvel_executable(), {}, {}},
      {"fast_bins", quorvel_executable(), {{"LD_PRELOAD", QUORVEL_FAST_BINS_KEPT}}, {}},
      {"bare", QUORVEL_BARE_WINDOW, {}, {}},
  };
  for (auto _ : state) {
    for (auto& program : programs) {
      auto shown = start_shown(program.path, program.extra, false);
      if (!shown) return state.SkipWithError((std::string(program.name) + ": its window was never mapped").c_str());
      auto read = settled_memory(shown->child->pid());
      shown->child->kill();
      if (!read) return state.SkipWithError((std::string(program.name) + ": its memory could not be read").c_str());
      program.reads.push_back(*read);
      std::fprintf(stderr, "%s: anonymous %.1f MB, own %.1f MB, PSS %.1f MB\n", program.name, read->anonymous / 1024,
                   read->own / 1024, read->pss / 1024);
    }
  }
  auto median_mb = [](const Program& program, double OwnMemory::*field) {
    std::vector<double> values;
    for (const auto& read : program.reads) values.push_back(read.*field / 1024);
    return median(values);
  };
  const auto& app = programs[0];
  const auto& fast_bins = programs[1];
  const auto& bare = programs[2];
  state.counters["anon_MB"] = median_mb(app, &OwnMemory::anonymous);  // target: at most 40
  state.counters["own_MB"] = median_mb(app, &OwnMemory::own);
  state.counters["pss_MB"] = median_mb(app, &OwnMemory::pss);
  state.counters["bare_anon_MB"] = median_mb(bare, &OwnMemory::anonymous);
  state.counters["bare_own_MB"] = median_mb(bare, &OwnMemory::own);
  state.counters["bare_pss_MB"] = median_mb(bare, &OwnMemory::pss);
  state.counters["anon_per_bare"] = state.counters["anon_MB"] / state.counters["bare_anon_MB"];
  state.counters["own_per_bare"] = state.counters["own_MB"] / state.counters["bare_own_MB"];
  state.counters["fast_bins_anon_MB"] = median_mb(fast_bins, &OwnMemory::anonymous);
  state.counters["fast_bins_own_MB"] = median_mb(fast_bins, &OwnMemory::own);
}
BENCHMARK(BM_main_process_memory)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel::testing
