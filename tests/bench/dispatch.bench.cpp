// Finding a command by name, and one call of a command answered at once, through the dispatch.
#include <benchmark/benchmark.h>

#include <memory>

#include "app_state.hpp"
#include "commands/dispatch.hpp"
#include "headless_app.hpp"

namespace {

using namespace quorvel;

void FindEveryCommand(benchmark::State& s) {
  for (auto _ : s) {
    for (const auto& c : commands::table) benchmark::DoNotOptimize(commands::find(c.name));
  }
  // Counts single look-ups, not passes over the table, so the reported rate is per name found.
  s.SetItemsProcessed(s.iterations() * commands::command_count);
}
BENCHMARK(FindEveryCommand);

// Does almost no work and leaves the state untouched, so the timing is mostly the dispatch itself.
quorvel::core::Result<bool> cancel_upload(AppState&, std::string id) { return id == "u1"; }

void CallACommandAnsweredAtOnce(benchmark::State& s) {
  HeadlessApp app(1);
  app.manage(std::make_shared<AppState>(app.executor()));
  auto registry = std::make_shared<commands::Registry>();
  registry->add<"cancel_upload">(&cancel_upload);
  commands::Dispatch dispatch(app, registry);
  for (auto _ : s) {
    // The call is built inside the loop, so its JSON arguments and callback are part of the
    // measured cost.
    commands::Call call{"cancel_upload", nlohmann::ordered_json{{"id", "u1"}}, "main",
                        [](commands::Answer a) { benchmark::DoNotOptimize(a.ok); }};
    dispatch.invoke_handler(call);
  }
}
BENCHMARK(CallACommandAnsweredAtOnce);

}  // namespace
