// The lead query and counts over a snapshot of 20,000 leads, as list_leads and count_leads run them
// in memory: no filter, two words, a case-blind alternation, run order, and paging to the end;
// beside them, a plain loop of byte finds over the same four fields.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/json/codec.hpp"
#include "core/search.hpp"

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
    const char* headlines[] = {"Head of Payments at Northwind", "Recruiter, fintech and banking",
                               "Founder · building tools for São Paulo's shops", "Engineering manager"};
    const char* places[] = {"Cairo, Egypt", "London, United Kingdom", "São Paulo, Brazil", "Berlin"};
    Snapshot out;
    for (int i = 0; i < lead_count; ++i) {
      Lead l;
      l.id = "lead-" + std::to_string(100'000 + i);
      l.owner_id = "user-" + std::to_string(i % 7);
      l.linkedin_url = "https://www.linkedin.com/in/person-" + std::to_string(i);
      l.name = "Person Number" + std::to_string(i);
      l.headline = headlines[i % 4];
      l.location = places[(i / 4) % 4];
      l.created_at = 1'700'000'000'000 + i;
      l.tag_ids = {"tag-" + std::to_string(i % 5)};
      out.leads.push_back(std::move(l));
      // Nine in ten are run candidates, in an order of their own.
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

}  // namespace
