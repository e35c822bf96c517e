// The MCP server as Claude Desktop reaches it: requests through the real "--mcp" bridge process into
// the server running here, on a socket in a HOME of its own, and new connections made straight to
// that socket. Each benchmark repeats so that the median of its latency is reported; the listing's
// size is a counter.

#include <benchmark/benchmark.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "transport/cloud.hpp"
#include "mcp/annotations.hpp"
#include "mcp/chats.hpp"
#include "mcp/companies.hpp"
#include "mcp/content.hpp"
#include "mcp/github.hpp"
#include "mcp/issues.hpp"
#include "mcp/pages.hpp"
#include "mcp/projects.hpp"
#include "mcp/pulls.hpp"
#include "mcp/requests.hpp"
#include "mcp/router.hpp"
#include "mcp/server.hpp"
#include "mcp/socket.hpp"
#include "mcp/strategy.hpp"
#include "mcp/tagging.hpp"
#include "kept_pages/kept.hpp"
#include "runtime/runtime.hpp"
#include "mcp_support.hpp"
#include "support/process.hpp"
#include "support/socket_listener.hpp"
#include "support/temp_home.hpp"

namespace {

using namespace quorvel;
using namespace quorvel::testing;
using namespace std::chrono_literals;

using bench::read_line;

// The page the reading benchmark asks for, kept before the bridge starts.
std::string kept_page_id;

bench::BridgedServer& server() {
  static bench::BridgedServer s([](AppState& state) {
    kept_page_id = page::keep_page(state.kept_pages,
                                   page::Page{"https://www.linkedin.com/in/ada/", "Ada | LinkedIn", "<p>Ada</p>",
                                              "Ada Lovelace\nFounder at Acme", {}})
                       ->id;
  });
  return s;
}

// A later listing, answered from the process's kept text: the composed catalogue's bytes in all and
// per tool.
void tools_list_through_the_bridge(benchmark::State& state) {
  auto& s = server();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto answer = s.ask(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})");
    if (answer.empty()) {
      state.SkipWithError("no answer");
      return;
    }
    bytes = answer.size() + 1;
  }
  const double tools = double(mcp::general_router().size());
  state.counters["listing_bytes"] = double(bytes);
  state.counters["tools"] = tools;
  state.counters["bytes_per_tool"] = double(bytes) / tools;
}
BENCHMARK(tools_list_through_the_bridge)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The listing read through the bridge as many times as the benchmark runs; empty when it was not
// answered, the benchmark then skipped.
std::string listed_through_the_bridge(benchmark::State& state) {
  auto& s = server();
  std::string answer;
  for (auto _ : state) {
    answer = s.ask(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})");
    if (answer.empty()) {
      state.SkipWithError("no answer");
      return {};
    }
  }
  return answer;
}

// One module's count of tools and its entries' bytes in the listing as the bridge wrote it.
void count_module(benchmark::State& state, const nlohmann::json& listed, const std::string& name,
                  const mcp::Router& module) {
  double bytes = 0;
  for (const auto& tool : listed)
    if (module.find(tool["name"].get<std::string>())) bytes += double(tool.dump().size());
  state.counters[name + "_tools"] = double(module.size());
  state.counters[name + "_bytes"] = bytes;
}

// The strategy, content, issue and project tools' shares of the listing read through the bridge, beside
// the page tools': each module's entries as the bridge wrote them, in bytes, and the listing's median latency.
void strategy_tools_in_the_bridged_listing(benchmark::State& state) {
  const std::string answer = listed_through_the_bridge(state);
  if (answer.empty()) return;
  const auto listed = nlohmann::json::parse(answer)["result"]["tools"];
  count_module(state, listed, "strategy", mcp::strategy_tool_router());
  count_module(state, listed, "content", mcp::content_tool_router());
  count_module(state, listed, "issue", mcp::issues_tool_router());
  count_module(state, listed, "project", mcp::projects_tool_router());
  count_module(state, listed, "page", mcp::page_tools());
  state.counters["listing_bytes"] = double(answer.size() + 1);
}
BENCHMARK(strategy_tools_in_the_bridged_listing)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The code-review tools' shares of the listing read through the bridge: the pull-request, annotation
// and GitHub modules' entries as the bridge wrote them, in bytes, and the listing's median latency.
void code_review_tools_in_the_bridged_listing(benchmark::State& state) {
  const std::string answer = listed_through_the_bridge(state);
  if (answer.empty()) return;
  const auto listed = nlohmann::json::parse(answer)["result"]["tools"];
  count_module(state, listed, "pulls", mcp::pulls_tool_router());
  count_module(state, listed, "annotations", mcp::annotations_tool_router());
  count_module(state, listed, "github", mcp::github_tool_router());
  state.counters["listing_bytes"] = double(answer.size() + 1);
}
BENCHMARK(code_review_tools_in_the_bridged_listing)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

void small_tools_call_through_the_bridge(benchmark::State& state) {
  auto& s = server();
  const std::string call = R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"read_page",)"
                           R"("arguments":{"pageId":")" + kept_page_id + R"("}}})";
  for (auto _ : state) {
    auto answer = s.ask(call);
    if (answer.find("\"isError\":false") == std::string::npos) {
      state.SkipWithError(("unexpected answer: " + answer).c_str());
      return;
    }
  }
}
BENCHMARK(small_tools_call_through_the_bridge)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// A client's whole start on a connection of its own: connect, initialize, list the tools, close.
void connection_set_up_and_tools_list(benchmark::State& state) {
  auto& s = server();
  const std::string opening =
      R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},)"
      R"("clientInfo":{"name":"bench","version":"1"}}})"
      "\n"
      R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
      "\n"
      R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})"
      "\n";
  for (auto _ : state) {
    auto fd = connect_to(s.socket());
    std::string pending;
    write_all(fd.get(), opening);
    auto introduced = read_line(fd.get(), pending);
    auto listed = read_line(fd.get(), pending);
    if (introduced.empty() || listed.find("\"tools\"") == std::string::npos) {
      state.SkipWithError("no listing");
      return;
    }
  }
}
BENCHMARK(connection_set_up_and_tools_list)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// What a connection's server value costs now that the routers are the process's, beside what
// building one catalogue's router costs (which every connection once paid twice).
void server_value_of_a_connection(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(mcp::Server::create(nullptr));
}
BENCHMARK(server_value_of_a_connection)->Unit(benchmark::kNanosecond);

void building_the_page_tools_router(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(mcp::page_tools());
}
BENCHMARK(building_the_page_tools_router)->Unit(benchmark::kNanosecond);

// The bytes each catalogue adds to the listing a client reads, beside the time to write the
// general listing afresh (tools_list_through_the_bridge answers it from the process's copy).
void writing_the_general_listing(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(mcp::list_tools(mcp::general_router()).dump());
  state.counters["page_tools_bytes"] = double(mcp::list_tools(mcp::page_tools()).dump().size());
  state.counters["company_tools_bytes"] = double(mcp::list_tools(mcp::companies_tool_router()).dump().size());
  state.counters["tagging_tools_bytes"] = double(mcp::list_tools(mcp::tagging_tool_router()).dump().size());
  state.counters["content_tools_bytes"] = double(mcp::list_tools(mcp::content_tool_router()).dump().size());
  state.counters["general_bytes"] = double(mcp::listing_text(mcp::general_router()).size());
}
BENCHMARK(writing_the_general_listing)->Unit(benchmark::kMicrosecond);

// What the first connection once pays: both routers built and their listings written, with every
// schema generated afresh (the schema caches are per thread, so each round runs on a new one).
std::size_t build_routers_and_listings() {
  std::size_t bytes = 0;
  std::thread first([&] {
    mcp::Router general = mcp::compose_general_router();
    mcp::Router extension = mcp::Router::merge({general, mcp::chat_tool_router()});
    bytes = mcp::list_tools(general).dump().size() + mcp::list_tools(extension).dump().size();
  });
  first.join();
  return bytes;
}

void first_connection_builds_the_routers_and_listings(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) bytes = build_routers_and_listings();
  state.counters["listing_bytes_both"] = double(bytes);
}
BENCHMARK(first_connection_builds_the_routers_and_listings)->UseRealTime()->Unit(benchmark::kMillisecond);

// A later connection's listing in process: the kept text looked up. The bytes the cache holds are
// both routers' kept listings; the ratio is a cached request's time to a first build's.
void later_listing_from_the_cache(benchmark::State& state) {
  const std::string* text = nullptr;
  for (auto _ : state) benchmark::DoNotOptimize(text = &mcp::listing_text(mcp::general_router()));
  const double cached_bytes =
      double(mcp::listing_text(mcp::general_router()).size() + mcp::listing_text(mcp::extension_router()).size());
  state.counters["cache_bytes"] = cached_bytes;

  constexpr int rounds = 5;
  auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) build_routers_and_listings();
  const double built = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / rounds;
  constexpr int lookups = 100000;
  started = std::chrono::steady_clock::now();
  for (int i = 0; i < lookups; ++i) benchmark::DoNotOptimize(text = &mcp::listing_text(mcp::general_router()));
  const double cached = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / lookups;
  state.counters["built_us"] = built * 1e6;
  state.counters["cached_us"] = cached * 1e6;
  state.counters["cached_to_built"] = cached / built;
}
BENCHMARK(later_listing_from_the_cache)->Unit(benchmark::kNanosecond);

}  // namespace
