/*
 * Turns runs and their check lines into budget coverage in two passes. The first sets each run's
 * plan beside the leads its posts checks asked about, and remembers the last plan seen. The second
 * prices each tier from the check lines, whatever run they name, then walks the tiers in order,
 * taking each one's full cost off the budget before the next is judged. Both share
 * `tiers_in_order`, whose positions also index the measured prices.
 */
#include "core/coverage.hpp"

#include <array>
#include <cmath>

#include "core/json/codec.hpp"

namespace quorvel::core::coverage {

QV_JSON_DEFINE(RunCoverage)
QV_JSON_DEFINE(TierCost)
QV_JSON_DEFINE(StageCoverage)
QV_JSON_DEFINE(BudgetCoverage)
QV_JSON_DEFINE(Checks)
QV_JSON_DEFINE(CoverageFacts)

namespace {

using priority::Tier;
constexpr std::array<Tier, 4> tiers_in_order{Tier::fresh, Tier::active, Tier::quiet, Tier::dormant};
// Lifts a quotient that computes a hair under a whole number (0.35 / 0.002) to it before rounding down.
constexpr double budget_slack_usd = 0.000000001;

std::uint32_t count_of(const priority::Tiers& tiers, Tier tier) {
  switch (tier) {
    case Tier::fresh: return tiers.fresh;
    case Tier::active: return tiers.active;
    case Tier::quiet: return tiers.quiet;
    case Tier::dormant: return tiers.dormant;
  }
  // Reached only by a value outside the four tiers; with no default label, compilers can warn
  // about an unhandled enumerator.
  return 0;
}

// Clamps to what 32 bits hold: -1 gives 0, 5000000000 gives 4294967295.
std::uint32_t narrowed(std::int64_t sum) {
  if (sum <= 0) return 0;
  return sum >= std::int64_t{UINT32_MAX} ? UINT32_MAX : static_cast<std::uint32_t>(sum);
}

// How many of `leads` the remaining budget affords at `check_usd` each. The quotient is compared
// with `leads` as a double: a tiny price makes it larger than any integer type holds.
std::uint32_t affordable(std::uint32_t leads, double check_usd, double remaining) {
  if (check_usd <= 0) return leads;
  if (remaining <= 0) return 0;
  const double quotient = std::floor((remaining + budget_slack_usd) / check_usd);
  // Negated so that an infinite or NaN quotient returns here too: casting a double beyond the
  // integer's range is undefined.
  if (!(quotient < static_cast<double>(leads))) return leads;
  return static_cast<std::uint32_t>(quotient);
}

}  // namespace

BudgetCoverage measure_coverage(std::span<const runs::Run> runs, std::span<const Checks> checks,
                                std::uint32_t run_budget_cents) {
  BudgetCoverage out;
  out.budget_usd = run_budget_cents / 100.0;

  const priority::Tiers* latest = nullptr;
  for (const auto& run : runs) {
    if (!run.planned_tiers) continue;
    // Points into the caller's runs and is overwritten each time, so runs must come oldest first
    // for this to end on the latest plan.
    latest = &*run.planned_tiers;
    RunCoverage covered{run.id, run.started_at, {}};
    for (const Tier tier : tiers_in_order) {
      std::int64_t checked = 0;
      for (const auto& line : checks)
        if (line.run_id == run.id && line.tier == tier && line.source == scrapes::Source::posts) checked += line.leads;
      covered.tiers.push_back({tier, count_of(*run.planned_tiers, tier), narrowed(checked)});
    }
    out.runs.push_back(std::move(covered));
  }
  if (!latest) return out;

  std::array<std::optional<double>, 4> measured;
  double measured_sum = 0;
  int measured_count = 0;
  for (std::size_t i = 0; i < tiers_in_order.size(); ++i) {
    double cost = 0;
    std::int64_t charged = 0;
    for (const auto& line : checks) {
      if (line.tier != tiers_in_order[i]) continue;
      cost += line.cost_usd;
      if (line.source == scrapes::Source::posts) charged += line.charged;
    }
    // Avoids dividing by zero and keeps the tier out of the mean.
    if (charged == 0) continue;
    measured[i] = cost / static_cast<double>(charged);
    measured_sum += *measured[i];
    ++measured_count;
  }
  const double fallback = measured_count > 0 ? measured_sum / measured_count : fallback_check_usd;

  double total = 0;
  for (std::size_t i = 0; i < tiers_in_order.size(); ++i) {
    TierCost cost;
    cost.tier = tiers_in_order[i];
    cost.check_usd = measured[i].value_or(fallback);
    cost.leads = count_of(*latest, cost.tier);
    cost.covered = affordable(cost.leads, cost.check_usd, out.budget_usd - total);
    // Adds the whole tier, not just the covered part: after a tier that isn't fully afforded, the
    // remainder is negative and later tiers with a price cover nothing.
    total += cost.check_usd * cost.leads;
    cost.cumulative_usd = total;
    // Widened to 64 bits before multiplying, since 4294967295 * 100 overflows 32.
    if (cost.leads != 0)
      cost.covered_percent = static_cast<std::uint32_t>(std::uint64_t{cost.covered} * 100 / cost.leads);
    out.costs.push_back(cost);
  }
  return out;
}

}  // namespace quorvel::core::coverage
