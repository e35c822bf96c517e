// The publication and Zezarir tools' share of the MCP listing as Claude Desktop reads it: tools/list
// through the real "--mcp" bridge into a server running here, the median latency of the whole
// listing, and the bytes each of the two modules' entries take in it.

#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "mcp/publications.hpp"
#include "mcp/router.hpp"
#include "mcp/zezarir.hpp"
#include "mcp_support.hpp"

namespace {

using namespace quorvel;

void publication_tools_in_the_bridged_listing(benchmark::State& state) {
  static bench::BridgedServer bridged;
  std::string answer;
  for (auto _ : state) {
    answer = bridged.ask(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})");
    if (answer.empty()) {
      state.SkipWithError("no answer");
      return;
    }
  }
  const auto listed = nlohmann::json::parse(answer)["result"]["tools"];
  const auto bytes_of = [&](const mcp::Router& module) {
    double bytes = 0;
    for (const auto& tool : listed)
      if (module.find(tool["name"].get<std::string>())) bytes += double(tool.dump().size());
    return bytes;
  };
  const mcp::Router publications = mcp::publications_tool_router();
  const mcp::Router zezarir = mcp::zezarir_tool_router();
  state.counters["publications_tools"] = double(publications.size());
  state.counters["publications_bytes"] = bytes_of(publications);
  state.counters["zezarir_tools"] = double(zezarir.size());
  state.counters["zezarir_bytes"] = bytes_of(zezarir);
  state.counters["listing_bytes"] = double(answer.size() + 1);
}
BENCHMARK(publication_tools_in_the_bridged_listing)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
