// set_lead_marks over 100 leads against the local fake, each mark answered after 20 ms: the call's
// latency beside the sum of the delays (2,000 ms), which marks sent one after another would take.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "transport/cloud.hpp"
#include "runtime/runtime.hpp"
#include "state/stages.hpp"
#include "support/async.hpp"
#include "support/connection.hpp"
#include "support/fake_api.hpp"
#include "support/temp_home.hpp"

namespace {

using namespace quorvel;

constexpr int lead_count = 100;
constexpr auto delay = std::chrono::milliseconds(20);

void stages_set_lead_marks_100_at_20ms(benchmark::State& state) {
  // Declared before the app and the fake server, so it is destroyed after them and its executor
  // outlives both.
  runtime::Runtime rt(4);
  testing::TempHome home;
  testing::FakeApi fake;
  std::vector<core::ids::LeadId> leads;
  for (int i = 0; i < lead_count; ++i) {
    leads.emplace_back("lead-" + std::to_string(i));
    // Each lead gets a route of its own, whose path must carry the same id as the entry in leads.
    fake.route("PUT", "/v1/orgs/o1/leads/lead-" + std::to_string(i) + "/marks/messaged",
               testing::Reply{.status = 204, .delay = delay});
  }
  AppState::Parts parts;
  parts.cloud = testing::connect(rt.executor(), fake.origin(), home.path(), R"({"token":"t","org":"o1"})");
  auto app = std::make_shared<AppState>(rt.executor(), std::move(parts));
  // The slowest call over all iterations, which the framework's mean time would hide.
  double most_ms = 0;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    auto marked =
        testing::run_task(rt.executor(),
                          app->service<state::Stages>().set_lead_marks(leads, core::stages::mark::Mark::messaged));
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (!marked.ok()) state.SkipWithError(marked.error().message.c_str());
    most_ms = std::max(most_ms, ms);
  }
  state.counters["requests"] = double(lead_count);
  // Worked out from the constants and not measured: 100 marks of 20 ms give 2,000.
  state.counters["sum_of_delays_ms"] = double(lead_count * delay.count());
  state.counters["slowest_call_ms"] = most_ms;
}
// Real time, because the call is mostly waiting: the CPU time of the benchmark's thread would
// leave out the delays and make the call look far cheaper than it is.
BENCHMARK(stages_set_lead_marks_100_at_20ms)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
