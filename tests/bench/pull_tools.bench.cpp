// read_diff_files on a large diff: the snapshot of 5,000 changed files, each with a patch, read from
// the fake API server through the tool's handler, 20 of its paths named. The median latency covers
// the request, reading the snapshot, dropping the other patches and writing the answer; the bytes
// are those of the answer the assistant reads and of the snapshot the server sent.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "mcp/pulls.hpp"
#include "mcp/router.hpp"
#include "mcp/server.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace {

using namespace quorvel;
using json = nlohmann::ordered_json;

constexpr int files = 5000;

class SnapshotBench : public testing::AppHarness {
 public:
  SnapshotBench() {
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
      if (i % 250 == 0) named_.push_back(path);
    }
    snapshot_ = json{{"files", std::move(listed)}, {"truncated", false}}.dump();
    fake().route("GET", "/v1/orgs/o1/diffs/d1/files", testing::Reply::json(200, snapshot_));
    arguments_ = json{{"diff", "d1"}, {"paths", named_}};
  }
  // The answer's text, or empty when the call failed.
  std::string call() {
    mcp::Server server = mcp::Server::create(state());
    const mcp::Route* route = router_.find("read_diff_files");
    auto result = testing::run_task(state()->executor, route->handler(server, arguments_));
    if (!result || (*result)["isError"] == true) return {};
    return (*result)["content"][0]["text"].get<std::string>();
  }
  std::size_t snapshot_bytes() const { return snapshot_.size(); }
  std::size_t named() const { return named_.size(); }

 private:
  mcp::Router router_ = mcp::pulls_tool_router();
  std::vector<std::string> named_;
  std::string snapshot_;
  json arguments_;
};

SnapshotBench& fixture() {
  static SnapshotBench bench;
  return bench;
}

void read_diff_files_of_5000_files_with_20_paths(benchmark::State& state) {
  auto& bench = fixture();
  std::string text;
  for (auto _ : state) {
    text = bench.call();
    if (text.empty()) {
      state.SkipWithError("the call failed");
      return;
    }
    bench.fake().forget_requests();
  }
  state.counters["answer_bytes"] = double(text.size());
  state.counters["snapshot_bytes"] = double(bench.snapshot_bytes());
  state.counters["paths"] = double(bench.named());
}
BENCHMARK(read_diff_files_of_5000_files_with_20_paths)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
