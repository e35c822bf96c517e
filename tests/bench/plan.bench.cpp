// A run's plan over 5,000 candidates, as a run makes it before it opens: the run order (each key
// computed once, the last check's local day in a real zone, a stable sort), the counts by tier and
// every lead's check plan. Beside it, std::stable_sort of the same keys computed beforehand, the
// floor any ordering pays; the ratio of the two medians is what the keys, the tiers and the plans
// add. Run with the repetitions given for the medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <date/tz.h>

#include "core/priority.hpp"
#include "monitor/plan.hpp"

namespace {

using quorvel::core::leads::Candidate;
using quorvel::core::leads::Stage;
namespace priority = quorvel::core::priority;
namespace monitor = quorvel::monitor;

constexpr int candidate_count = 5'000;
constexpr std::int64_t now = 1'800'000'000'000;
constexpr std::int64_t day = 86'400'000;

struct Input {
  std::vector<Candidate> candidates;
  std::vector<std::string> ranked;
  const date::time_zone* zone = nullptr;
};

// A list like a grown organisation's: a few fresh leads, most checked within the last weeks, posts
// of every age, stages and tags spread over them.
const Input& input() {
  static const Input in = [] {
    Input out;
    out.zone = date::locate_zone("Europe/Berlin");
    for (int i = 0; i < 40; ++i) out.ranked.push_back("tag-" + std::to_string(i * 3));
    std::uint64_t seed = 0x9e3779b97f4a7c15ull;
    auto next = [&seed](std::uint64_t bound) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      return (seed >> 33) % bound;
    };
    for (int i = 0; i < candidate_count; ++i) {
      Candidate c;
      c.lead_id = "lead-" + std::to_string(100'000 + i);
      const bool fresh = next(50) == 0;
      if (!fresh) {
        c.looked_up = true;
        if (next(10) != 0) c.posted_at = now - static_cast<std::int64_t>(next(120 * day));
        c.checked_at = now - static_cast<std::int64_t>(next(30 * day));
      }
      c.high = static_cast<std::uint32_t>(next(4) == 0 ? next(3) : 0);
      c.medium = static_cast<std::uint32_t>(next(3) == 0 ? next(5) : 0);
      for (std::uint64_t t = next(4); t > 0; --t) c.tags.push_back("tag-" + std::to_string(next(150)));
      if (next(5) != 0) c.stage = static_cast<Stage>(next(9));
      out.candidates.push_back(std::move(c));
    }
    return out;
  }();
  return in;
}

const std::array<monitor::Source, 2> sources{monitor::Source::posts, monitor::Source::comments};

void plan(benchmark::State& state) {
  const auto& in = input();
  for (auto _ : state) {
    state.PauseTiming();
    auto candidates = in.candidates;
    state.ResumeTiming();
    priority::sort_candidates(candidates, in.ranked, now, in.zone);
    auto tiers = priority::count_tiers(candidates, now);
    double estimate = 0;
    for (const auto& c : candidates) estimate += monitor::plan_checks(c, now, sources, 50).estimate_usd;
    benchmark::DoNotOptimize(tiers);
    benchmark::DoNotOptimize(estimate);
  }
  state.counters["candidates"] = candidate_count;
}

// The same nine members as the run order's key, the server's order last.
using Key = std::tuple<std::uint8_t, priority::Tier, bool, std::int64_t, std::int64_t, std::int64_t, bool,
                       std::size_t, std::int64_t, std::size_t>;

std::vector<Key> keys_of(const Input& in) {
  std::unordered_map<std::string, std::size_t> rank_of;
  for (std::size_t i = 0; i < in.ranked.size(); ++i) rank_of.emplace(in.ranked[i], i);
  std::vector<Key> keys;
  for (std::size_t i = 0; i < in.candidates.size(); ++i) {
    const auto& c = in.candidates[i];
    const auto tier = priority::tier_of(c, now);
    std::size_t best = std::numeric_limits<std::size_t>::max();
    for (const auto& t : c.tags)
      if (auto found = rank_of.find(t); found != rank_of.end()) best = std::min(best, found->second);
    std::int64_t local_day = 0;
    if (c.checked_at) {
      auto local = in.zone->to_local(date::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(*c.checked_at)));
      local_day = date::floor<date::days>(local).time_since_epoch().count();
    }
    const std::uint8_t group = tier == priority::Tier::fresh ? 0 : c.stage ? static_cast<std::uint8_t>(*c.stage) : 1;
    keys.emplace_back(group, tier, c.checked_at.has_value(), local_day, -std::int64_t(c.high),
                      -std::int64_t(c.medium), best == std::numeric_limits<std::size_t>::max(), best,
                      c.checked_at.value_or(0), i);
  }
  return keys;
}

void stable_sort_of_precomputed_keys(benchmark::State& state) {
  const auto keys = keys_of(input());
  for (auto _ : state) {
    state.PauseTiming();
    auto sorted = keys;
    state.ResumeTiming();
    std::stable_sort(sorted.begin(), sorted.end());
    benchmark::DoNotOptimize(sorted.data());
  }
  state.counters["candidates"] = candidate_count;
}

BENCHMARK(plan)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(stable_sort_of_precomputed_keys)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
