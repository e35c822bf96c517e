// The skills mirror's sync of 200 enabled skills of 20 files each: the first, into an empty mirror,
// and one where nothing changed on the server.
#include <benchmark/benchmark.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "transport/cloud.hpp"
#include "headless_app.hpp"
#include "skills/mirror.hpp"
#include "skills/store.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/skill_server.hpp"

namespace {

using namespace quorvel;
namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

constexpr int skills = 200;
constexpr int files = 20;  // SKILL.md and 19 others

// An app with its skills store in the harness folder and a fake server that lists the skills and
// hands out their archives. Both benchmarks share one instance, so what a sync leaves on disk is
// still there for the next call, whichever benchmark makes it.
class SkillsBench : public testing::AppHarness {
 public:
  SkillsBench() {
    start(R"({"token":"t","org":"o1"})", [this](state::Parts& parts) {
      // The scratch folder lies beside the root and not inside it, so empty_mirror() leaves it
      // alone.
      parts.skills_store = skills::Store::open(app().executor(), root(), folder() / "scratch").value();
    });
    testing::SkillServer server(fake(), "o1");
    std::vector<json> records;
    for (int i = 0; i < skills; ++i) {
      const std::string name = "skill-" + std::to_string(i);
      std::vector<testing::ArchiveFile> more;
      // Starts at 1 because SKILL.md is the first of the 20: parts 1 to 19, filled with 'b' to
      // 't'.
      for (int f = 1; f < files; ++f)
        more.push_back({"references/part-" + std::to_string(f) + ".md", std::string(2'000, static_cast<char>('a' + f))});
      records.push_back(testing::skill_record(name, "v1"));
      server.archive(records.back(), testing::skill_archive(name, more));
    }
    server.list(records);
  }
  fs::path root() const { return folder() / "skills"; }
  bool sync() {
    // The bench is passed as a parameter, which the coroutine's frame copies; a capture would stay
    // in the closure object.
    auto ran = testing::run_task(app().executor(), [](SkillsBench* self) -> Task<void> {
      QV_CO_TRY(auto scope, self->state()->scope());
      co_return co_await skills::mirror::sync(*self->state()->skills_store, scope);
    }(this));
    return ran.ok();
  }
  void empty_mirror() {
    // Only the entries go; the root stays, as directory_iterator throws on a missing directory.
    for (const auto& entry : fs::directory_iterator(root())) fs::remove_all(entry.path());
  }
};

SkillsBench& fixture() {
  static SkillsBench bench;
  return bench;
}

void report_requests(benchmark::State& s, std::size_t requests) {
  // kAvgIterations divides the total by the iterations: 600 requests over 3 iterations show as
  // 200.
  s.counters["requests"] = benchmark::Counter(static_cast<double>(requests), benchmark::Counter::kAvgIterations);
}

void SkillsMirrorFirstSync(benchmark::State& s) {
  auto& bench = fixture();
  std::size_t requests = 0;
  for (auto _ : s) {
    // Emptying the mirror and the request log is not timed. The log is cleared each time so that
    // its size below counts this sync alone.
    s.PauseTiming();
    bench.empty_mirror();
    bench.fake().forget_requests();
    s.ResumeTiming();
    if (!bench.sync()) s.SkipWithError("the sync failed");
    requests += bench.fake().requests().size();
  }
  report_requests(s, requests);
}
BENCHMARK(SkillsMirrorFirstSync)->Unit(benchmark::kMillisecond);

void SkillsMirrorUnchangedSync(benchmark::State& s) {
  auto& bench = fixture();
  // Fills the mirror untimed, so the benchmark also holds when a filter runs it alone.
  if (!bench.sync()) s.SkipWithError("the first sync failed");
  bench.fake().forget_requests();
  for (auto _ : s)
    if (!bench.sync()) s.SkipWithError("the sync failed");
  report_requests(s, bench.fake().requests().size());
}
BENCHMARK(SkillsMirrorUnchangedSync)->Unit(benchmark::kMillisecond);

}  // namespace
