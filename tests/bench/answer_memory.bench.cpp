// A long answer read once: the run-order snapshot built from the lead list of 1,000, 10,000, 20,000
// and 100,000 leads, served by the fake API server's program so that this process holds only the
// client's side, as the first list_leads after the snapshot's life builds it. Beside each figure, its
// floor in the same run:
//   peak_growth_MB   how far the resident set rises at its peak while the snapshot is built, beside the
//                    answer's size (target: at most 2.5 times it);
//   rss_after_drop   where it stands once the snapshot is dropped, beside where it stood before (target:
//                    within 10%);
//   read_ms          the build less the fetch (the same GET, its text alone), beside Boost.JSON parsing
//                    the same bytes into a value (target: at most 3 times it).
// Each time is the median of three builds after the first, whose memory is the one measured.

#include <malloc.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <boost/json.hpp>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "transport/cloud.hpp"
#include "core/json/codec.hpp"
#include "core/leads.hpp"
#include "lead_list.hpp"
#include "peak_memory.hpp"
#include "transport/client.hpp"
#include "runtime/runtime.hpp"
#include "fake_program.hpp"
#include "support/async.hpp"
#include "support/connection.hpp"
#include "support/process.hpp"
#include "support/socket_listener.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace {

using namespace quorvel;
using Json = nlohmann::ordered_json;

std::string leads_text(int count) { return core::json::write_text(core::leads::Leads{bench::lead_list(count)}); }

// The application's state, signed in against the fake server program.
struct Setup : bench::SignedInToFakeProgram {
  // Each path answers its text, raw.
  bool route(const std::vector<std::pair<std::string, std::string>>& answers) {
    Json routes = Json::array();
    for (const auto& [path, text] : answers)
      routes.push_back({{"method", "GET"}, {"path", path}, {"replies", {{{"status", 200}, {"body", text}}}}});
    return script(Json{{"routes", routes}});
  }
};

using Clock = std::chrono::steady_clock;

template <class Body>
double median_ms(Body body) {
  std::vector<double> ms;
  for (int i = 0; i < 3; ++i) {
    const auto start = Clock::now();
    body();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[1];
}

// The bytes of blocks the allocator has handed out and not had back, in every arena.
std::size_t held_by_the_allocator() {
  const auto info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
}

void snapshot_memory(benchmark::State& state) {
  Setup s;
  std::size_t answer_bytes = 0;
  {
    std::string text = leads_text(int(state.range(0)));
    answer_bytes = text.size();
    if (!s.route({{"/v1/orgs/o1/leads/all", text},
                  {"/v1/orgs/o1/runs/candidates", R"({"leads":[]})"},
                  {"/v1/orgs/o1/tags", R"({"tags":[]})"}}))
      return state.SkipWithError("the fake was not scripted");
  }
  // What the fixture freed goes back first, so that it cannot hide the growth.
  ::malloc_trim(0);
  double peak = 0, after = 0;
  const double before = bench::status_kb("VmRSS:");
  const std::size_t held_before = held_by_the_allocator();
  std::weak_ptr<const state::RunOrderSnapshot> last;
  auto build = [&] {
    auto built = testing::run_task(s.rt.executor(), s.state->run_order_snapshot());
    if (!built || !*built) return state.SkipWithError("the snapshot was not built");
    last = *built;
  };
  for (auto _ : state) {
    peak = bench::peak_growth_kb(build);
    s.state->run_order.clear();
    // The snapshot is dropped once the work posted with it, finding its leads' places, is done too,
    // and gone once its deleter has freed its records: the last pointer expires as that begins.
    if (!testing::eventually([&] { return last.expired(); }, std::chrono::seconds(60), std::chrono::milliseconds(1)))
      return state.SkipWithError("the snapshot was never dropped");
    if (!testing::eventually([&] { return held_by_the_allocator() < held_before + (std::size_t(1) << 20); },
                             std::chrono::seconds(60), std::chrono::milliseconds(1)))
      return state.SkipWithError("the snapshot's records were never freed");
    after = bench::status_kb("VmRSS:");
  }
  // The times, after the memory: the snapshot built again, the answer fetched alone, and the floor.
  const double build_ms = median_ms([&] {
    build();
    s.state->run_order.clear();
  });
  std::string fetched;
  const double fetch_ms = median_ms([&] {
    auto answer = testing::run_task(s.rt.executor(),
                                    s.control.send(cloud::Call(cloud::Method::get, "/v1/orgs/o1/leads/all", "t")));
    if (!answer) return state.SkipWithError("the fetch failed");
    fetched = std::move(answer.value().text);
  });
  if (fetched.size() != answer_bytes) return state.SkipWithError("the fetch answered other bytes");
  const double parse_ms = median_ms([&] {
    auto value = boost::json::parse(fetched);
    benchmark::DoNotOptimize(value);
  });
  state.counters["answer_MB"] = double(answer_bytes) / 1e6;
  state.counters["peak_growth_MB"] = peak * 1024 / 1e6;
  state.counters["peak_per_answer"] = peak * 1024 / double(answer_bytes);  // target: at most 2.5
  state.counters["rss_before_MB"] = before / 1024;
  state.counters["rss_after_drop_MB"] = after / 1024;
  state.counters["after_per_before"] = after / before;  // target: at most 1.1
  state.counters["build_ms"] = build_ms;
  state.counters["fetch_ms"] = fetch_ms;
  state.counters["read_ms"] = build_ms - fetch_ms;
  state.counters["boost_parse_ms"] = parse_ms;
  state.counters["read_per_boost"] = (build_ms - fetch_ms) / parse_ms;  // target: at most 3
}
BENCHMARK(snapshot_memory)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(20'000)
    ->Arg(100'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
