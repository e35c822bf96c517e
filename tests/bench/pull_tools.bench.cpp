// read_diff_files on a large diff: the snapshot of 500, 5,000 and 50,000 changed files, each with a
// patch, read from the fake API server through the tool's handler, 20 of its paths named (target:
// 200 ms at 50,000). The median latency covers the request, reading the snapshot, dropping the other
// patches and writing the result as the session sends it; beside it, the same request's answer fetched
// and not read. The bytes are those of the result sent to the assistant and of the snapshot the server
// sent. list_pull_request_files the same way, up to GitHub's 3,000 files.

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "transport/cloud.hpp"
#include "transport/client.hpp"
#include "mcp/pulls.hpp"
#include "mcp/router.hpp"
#include "mcp/server.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace {

using namespace quorvel;
using json = nlohmann::ordered_json;

// Which listing a bench reads: a diff's snapshot, or a pull request's files as GitHub lists them.
enum class Listing { diff, pull };

class SnapshotBench : public testing::AppHarness {
 public:
  SnapshotBench(Listing listing, int files)
      : tool_(listing == Listing::diff ? "read_diff_files" : "list_pull_request_files"),
        path_(listing == Listing::diff ? "/v1/orgs/o1/diffs/d1/files" : "/v1/orgs/o1/repositories/r1/pulls/9/files") {
    start(R"({"token":"t","org":"o1"})");
    json listed = json::array();
    for (int i = 0; i < files; ++i) {
      const std::string path = "src/module_" + std::to_string(i / 50) + "/file_" + std::to_string(i) + ".rs";
      listed.push_back({{"path", path},
                        {"status", "modified"},
                        {"additions", 12},
                        {"deletions", 3},
                        {"patch", "@@ -1,6 +1,15 @@\n-old line\n+new line\n" + std::string(400, 'x')},
                        {"previous", nullptr}});
      if (i % (files / 20) == 0) named_.push_back(path);
    }
    if (listing == Listing::diff) {
      snapshot_ = json{{"files", std::move(listed)}, {"truncated", false}}.dump();
      arguments_ = json{{"diff", "d1"}, {"paths", named_}};
    } else {
      snapshot_ = json{{"headSha", "h"}, {"baseSha", "b"}, {"files", std::move(listed)}, {"truncated", false}}.dump();
      arguments_ = json{{"repositoryId", "r1"}, {"number", 9}, {"paths", named_}};
    }
    fake().route("GET", path_, testing::Reply::json(200, snapshot_));
  }
  // The length of the result's text, as the session writes it into its answer; 0 when the call
  // failed. The text itself is not copied: that would be the benchmark's own cost.
  std::size_t call() {
    mcp::Server server = mcp::Server::create(state());
    const mcp::Route* route = router_.find(tool_);
    auto result = testing::run_task(state()->executor, route->handler(server, arguments_));
    if (!result) return 0;
    // A written error ends with its flag: reading the text back would time a parse the tool never does.
    if (const std::string* text = result->text()) return text->ends_with(",\"isError\":true}") ? 0 : text->size();
    if ((*result->tree())["isError"] == true) return 0;
    return result->tree()->dump().size();
  }
  // The same request's answer, fetched and not read: the floor of any reading of it.
  bool fetch() {
    auto answered = testing::run_task(state()->executor,
                                      cloud().client().send(cloud::Call(cloud::Method::get, path_)));
    return answered.ok() && answered->text.size() == snapshot_.size();
  }
  std::size_t snapshot_bytes() const { return snapshot_.size(); }
  std::size_t named() const { return named_.size(); }

 private:
  mcp::Router router_ = mcp::pulls_tool_router();
  std::string tool_;
  std::string path_;
  std::vector<std::string> named_;
  std::string snapshot_;
  json arguments_;
};

SnapshotBench& fixture(Listing listing, int files) {
  static std::map<std::pair<Listing, int>, std::unique_ptr<SnapshotBench>> benches;
  auto& bench = benches[{listing, files}];
  if (!bench) bench = std::make_unique<SnapshotBench>(listing, files);
  return *bench;
}

void read_with_20_paths(benchmark::State& state, Listing listing) {
  auto& bench = fixture(listing, int(state.range(0)));
  std::size_t result_bytes = 0;
  double fetched_ms = 0;
  for (auto _ : state) {
    result_bytes = bench.call();
    if (result_bytes == 0) {
      state.SkipWithError("the call failed");
      return;
    }
    state.PauseTiming();
    const auto start = std::chrono::steady_clock::now();
    if (!bench.fetch()) return state.SkipWithError("the fetch failed");
    fetched_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    bench.fake().forget_requests();
    state.ResumeTiming();
  }
  state.counters["fetch_only_ms"] = fetched_ms / double(state.iterations());
  state.counters["result_bytes"] = double(result_bytes);
  state.counters["snapshot_bytes"] = double(bench.snapshot_bytes());
  state.counters["paths"] = double(bench.named());
}
void read_diff_files_with_20_paths(benchmark::State& state) { read_with_20_paths(state, Listing::diff); }
BENCHMARK(read_diff_files_with_20_paths)
    ->Arg(500)
    ->Arg(5'000)
    ->Arg(50'000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

void list_pull_request_files_with_20_paths(benchmark::State& state) { read_with_20_paths(state, Listing::pull); }
BENCHMARK(list_pull_request_files_with_20_paths)
    ->Arg(300)
    ->Arg(3'000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
