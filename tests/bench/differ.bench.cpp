// A pull request of 5,000 changed files (100 folders of 50) built into a reading order in passes,
// the fake Claude Code answering each question at once: 17 placing passes, then ordering passes
// layer by layer. The wall time holds the runs of the fake program; BM_DifferOneQuestion is one
// such run alone, so that our side (patch files, prompts, schemas, checks, merging) is about the
// first less `runs` times the second, and `own_cpu_ms` is this process's CPU time over a build, the
// fake program's apart. `peak_kb` is the resident set's growth over one build.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <nlohmann/json.hpp>

#include "agent/question.hpp"
#include "transport/cloud.hpp"
#include "differ/build.hpp"
#include "differ/prompt.hpp"
#include "headless_app.hpp"
#include "peak_memory.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/diff_builds.hpp"
#include "support/fake_api.hpp"
#include "support/fake_claude.hpp"

namespace {

using namespace quorvel;
using Json = nlohmann::ordered_json;
namespace prompt = differ::prompt;

constexpr std::size_t file_count = 5'000;
constexpr std::size_t folder_size = 50;

std::string at(const std::string& rest) { return "/v1/orgs/o1" + rest; }

std::string result_line(Json files) { return testing::answer_line({{"files", std::move(files)}}); }

class DifferBench : public testing::FakeClaudeFirst, public testing::AppHarness {
 public:
  DifferBench() {
    start(R"({"token":"t","org":"o1"})");
    Json files = Json::array();
    for (std::size_t i = 0; i < file_count; ++i) {
      auto path = "src/m" + std::to_string(i / folder_size) + "/f" + std::to_string(i) + ".rs";
      paths.push_back(path);
      files.push_back({{"path", path}, {"status", "modified"}, {"additions", 12}, {"deletions", 3},
                       {"patch", "@@ -1,3 +1,12 @@\n fn lease() {\n-    old();\n+    new();\n }\n"}});
    }
    fake().route("GET", at("/diffs/d1/files"), testing::Reply::json(200, Json{{"files", files}, {"truncated", false}}.dump()));
    testing::serve_build_reads(fake(), "o1");
    diff.id = "d1";
    diff.repository_id = "r1";
    diff.layers = {{"l1", "Schema", "s"}, {"l2", "Core", "c"}, {"l3", "UI", "u"}};
  }

  // The layer of a path: by its folder, a quarter of them in Other.
  std::optional<std::string> layer_of(std::size_t index) const {
    auto folder = index / folder_size;
    if (folder % 4 == 3) return std::nullopt;
    return diff.layers[folder % 4].id;
  }

  // Scripts one build's answers and answers how many questions it asks.
  std::size_t script() {
    std::vector<prompt::Placement> placed;
    std::size_t runs = 0;
    std::size_t at = 0;
    for (const auto& pass : prompt::passes(paths, prompt::placing_limit)) {
      Json files = Json::object();
      for (const auto& path : pass) {
        auto layer = layer_of(at++);
        files[path] = {{"layer", layer ? Json(*layer) : Json(nullptr)}};
        placed.emplace_back(path, layer);
      }
      claude.run().line(result_line(std::move(files)));
      ++runs;
    }
    for (const auto& pass : prompt::ordering_passes(diff.layers, placed)) {
      Json files = Json::object();
      for (std::size_t i = 0; i < pass.paths.size(); ++i)
        files[pass.paths[i]] = {{"order", i + 1}, {"why", "Moves the lease into its own type."}};
      claude.run().line(result_line(std::move(files)));
      ++runs;
    }
    return runs;
  }

  bool build_once() {
    auto scope = cloud().scope().value();
    auto outcome = testing::run_task(app().executor(), differ::build(scope, diff, folder() / "diffs" / "d1",
                                                                     [](std::optional<differ::Progress>) {}));
    return std::holds_alternative<differ::Built>(outcome);
  }

  // One question answered at once, as each of the build's is.
  bool ask_once(const agent::question::Question& question) {
    claude.run().line(result_line(Json::object()));
    return testing::run_task(app().executor(), agent::question::ask(question)).answer.ok();
  }

  std::vector<std::string> paths;
  core::diffs::Diff diff;
};

// This process's CPU time, its children (the fake program's runs) apart.
double own_cpu_ms() {
  rusage used{};
  ::getrusage(RUSAGE_SELF, &used);
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0; };
  return ms(used.ru_utime) + ms(used.ru_stime);
}

DifferBench& fixture() {
  static DifferBench bench;
  return bench;
}

void BM_DifferBuild5000(benchmark::State& s) {
  auto& bench = fixture();
  std::size_t runs = bench.script();
  double peak = bench::peak_growth_kb([&] {
    if (!bench.build_once()) s.SkipWithError("the build failed");
  });
  double cpu = 0;
  for (auto _ : s) {
    s.PauseTiming();
    bench.script();
    s.ResumeTiming();
    const double before = own_cpu_ms();
    if (!bench.build_once()) s.SkipWithError("the build failed");
    cpu += own_cpu_ms() - before;
  }
  s.counters["runs"] = static_cast<double>(runs);
  // Our side's work on every thread of the process (the in-process fake server's included).
  s.counters["own_cpu_ms"] = cpu / static_cast<double>(s.iterations());
  s.counters["peak_kb"] = peak;
}
BENCHMARK(BM_DifferBuild5000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DifferOneQuestion(benchmark::State& s) {
  auto& bench = fixture();
  agent::question::Question question;
  question.system = "s";
  question.prompt = "p";
  question.schema = Json::object();
  question.folder = bench.folder();
  question.limits = agent::question::limits();
  for (auto _ : s)
    if (!bench.ask_once(question)) s.SkipWithError("the run failed");
}
BENCHMARK(BM_DifferOneQuestion)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
