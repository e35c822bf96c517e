// The lead query and counts over a snapshot of 20,000 leads, as list_leads and count_leads run them
// in memory: no filter, two words, a case-blind alternation, run order, and paging to the end;
// beside them, a plain loop of byte finds over the same four fields. Then the two tools themselves
// through the main catalogue's frame (arguments read, the query run over the snapshot held in its
// slot, the answer written), beside one pass of the same RE2 pattern over the same four fields, the
// least any regex filter can cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <re2/re2.h>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "core/search.hpp"
#include "lead_list.hpp"
#include "mcp/router.hpp"
#include "state/run_order.hpp"
#include "support/fake_api.hpp"
#include "support/tool_calls.hpp"

namespace {

namespace json = quorvel::core::json;
namespace search = quorvel::core::search;
using quorvel::core::leads::Lead;
using quorvel::core::priority::Band;
using quorvel::core::priority::RunOrderEntry;
using quorvel::core::priority::Tier;

constexpr int lead_count = 20'000;

struct Snapshot {
  std::vector<Lead> leads;
  std::vector<RunOrderEntry> order;
};

const Snapshot& snapshot() {
  static const Snapshot s = [] {
    Snapshot out;
    out.leads = quorvel::bench::lead_list(lead_count, {.first_number = 100'000, .company_tags = false});
    // Nine in ten are run candidates, in an order of their own.
    for (int i = 0; i < lead_count; ++i) {
      if (i % 10) {
        const int j = (i * 7919) % lead_count;
        out.order.push_back({"lead-" + std::to_string(100'000 + j), {}, {}, Tier(j % 4), Band(j % 3)});
      }
    }
    return out;
  }();
  return s;
}

void list(benchmark::State& state, search::Query query, bool to_the_end) {
  const auto& s = snapshot();
  std::size_t bytes = 0, listed = 0;
  for (auto _ : state) {
    search::Query q = query;
    for (;;) {
      auto page = search::page_of(s.leads, s.order, q).value();
      auto text = json::write_text(page);
      bytes += text.size();
      listed += page.leads.size();
      benchmark::DoNotOptimize(text);
      if (!to_the_end || !page.next) break;
      q.cursor = page.next;
    }
  }
  state.counters["answer_bytes_per_lead"] = listed ? double(bytes) / double(listed) : 0;
}

void count(benchmark::State& state, search::Query query) {
  const auto& s = snapshot();
  for (auto _ : state) {
    auto counts = search::count(s.leads, s.order, query).value();
    benchmark::DoNotOptimize(counts);
  }
}

// What the same question costs with nothing but byte finds over the four fields.
void plain_find(benchmark::State& state, std::vector<std::string> words) {
  const auto& s = snapshot();
  for (auto _ : state) {
    std::size_t kept = 0;
    for (const auto& l : s.leads) {
      bool all = true;
      for (const auto& w : words) {
        auto in = [&](const std::optional<std::string>& f) { return f && f->find(w) != std::string::npos; };
        if (!(in(l.name) || in(l.headline) || in(l.location) || l.linkedin_url.find(w) != std::string::npos)) {
          all = false;
          break;
        }
      }
      kept += all;
    }
    benchmark::DoNotOptimize(kept);
  }
}

const search::Query no_filter{};
const search::Query two_words{.search = "Recruiter CAIRO"};
const search::Query alternation{.regex = "(?i)fintech|payments"};
const search::Query run_order{.order = search::Order::run};
const search::Query all_pages{.limit = 100};

BENCHMARK_CAPTURE(list, no_filter, no_filter, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(list, two_words, two_words, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(list, alternation, alternation, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(list, run_order, run_order, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(list, paging_to_the_end, all_pages, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(count, no_filter, no_filter)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(count, two_words, two_words)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(count, alternation, alternation)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plain_find, two_words, std::vector<std::string>{"recruiter", "cairo"})->Unit(benchmark::kMillisecond);

const char* const pattern = "(?i)fintech|payments";

class LeadToolsBench : public quorvel::testing::ToolHarness {
 public:
  LeadToolsBench() : ToolHarness(&quorvel::mcp::general_router) {
    // The snapshot is built once and then served from its slot for the whole run.
    quorvel::state::run_order_timing().life = std::chrono::hours(24);
    start(R"({"token":"t","org":"o1"})");
    const auto& s = snapshot();
    json::Value candidates = json::Value::array();
    for (const auto& entry : s.order)
      candidates.push_back({{"leadId", entry.lead_id}, {"lookedUp", entry.tier != Tier::fresh},
                            {"high", entry.band == Band::high ? 1 : 0}, {"medium", 0}, {"tags", json::Value::array()}});
    fake().route("GET", "/v1/orgs/o1/leads/all", quorvel::testing::Reply::json(200, json::write_text(quorvel::core::leads::Leads{s.leads})));
    fake().route("GET", "/v1/orgs/o1/runs/candidates",
                 quorvel::testing::Reply::json(200, json::Value{{"leads", candidates}}.dump()));
    fake().route("GET", "/v1/orgs/o1/tags", quorvel::testing::Reply::json(200, R"({"tags":[]})"));
    (void)ask("count_leads", json::Value::object());
  }
  ~LeadToolsBench() { quorvel::state::run_order_timing() = {}; }
};

void tool_call(benchmark::State& state, const char* tool, json::Value arguments) {
  LeadToolsBench bench;
  for (auto _ : state) {
    auto result = bench.ask(tool, arguments);
    if (!result) state.SkipWithError(result.error().message.c_str());
    benchmark::DoNotOptimize(result);
  }
  if (bench.fake().count("GET", "/v1/orgs/o1/leads/all") != 1) state.SkipWithError("the snapshot was built again");
}

void one_regex_pass(benchmark::State& state) {
  const auto& s = snapshot();
  const RE2 re(pattern);
  for (auto _ : state) {
    std::size_t kept = 0;
    for (const auto& l : s.leads)
      kept += RE2::PartialMatch(*l.name, re) || RE2::PartialMatch(*l.headline, re) ||
              RE2::PartialMatch(*l.location, re) || RE2::PartialMatch(l.linkedin_url, re);
    benchmark::DoNotOptimize(kept);
  }
}

const json::Value tool_words = {{"search", "Recruiter CAIRO"}};
const json::Value tool_pattern = {{"regex", pattern}};

BENCHMARK_CAPTURE(tool_call, list_leads_two_words, "list_leads", tool_words)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(tool_call, list_leads_regex, "list_leads", tool_pattern)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(tool_call, count_leads_two_words, "count_leads", tool_words)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(tool_call, count_leads_regex, "count_leads", tool_pattern)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(one_regex_pass)->Unit(benchmark::kMicrosecond);

}  // namespace
