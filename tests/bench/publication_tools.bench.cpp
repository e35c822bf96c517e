// The publication and Zezarir tools' share of the MCP listing as Claude Desktop reads it: tools/list
// through the real "--mcp" bridge into a server running here, the median latency of the whole
// listing, and the bytes each of the two modules' entries take in it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "mcp/publications.hpp"
#include "mcp/router.hpp"
#include "mcp/zezarir.hpp"
#include "mcp_support.hpp"
#include "support/process.hpp"
#include "support/socket_listener.hpp"
#include "support/temp_home.hpp"

namespace {

using namespace quorvel;
using namespace quorvel::testing;
using namespace std::chrono_literals;

class Bridged {
 public:
  Bridged() {
    state_ = bench::serve_signed_in(home_, runtime_);
    listens_within(home_.data_folder() / "mcp.sock", 2s);
    ProcessOptions options;
    options.env = home_.env();
    options.limit = 600s;
    bridge_.emplace(quorvel_executable(), std::vector<std::string>{"--mcp"}, options);
    ask(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},)"
        R"("clientInfo":{"name":"bench","version":"1"}}})");
    write_all(bridge_->stdin_fd(), "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n");
  }
  ~Bridged() {
    bridge_->close_stdin();
    bridge_->wait(10s);
    runtime_.stop();
  }
  std::string ask(const std::string& request) {
    write_all(bridge_->stdin_fd(), request + "\n");
    return bench::read_line(bridge_->stdout_fd(), pending_);
  }

 private:
  TempHome home_;
  runtime::Runtime runtime_{2};
  std::shared_ptr<AppState> state_;
  std::optional<Child> bridge_;
  std::string pending_;
};

void publication_tools_in_the_bridged_listing(benchmark::State& state) {
  static Bridged bridged;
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
