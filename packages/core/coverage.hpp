#pragma once
// How far the run budget goes: for the runs of the last days, each tier's leads planned and
// checked; for each tier, what checking all its leads costs a run and how many of them the budget
// affords; for each lead stage, its leads and how many the runs checked. The facts come from the
// API server; the figures are computed in the application.
//
// The figures keep these rules: `costs` is empty before any run recorded tiers, else the four tiers
// in the order runs check them; a tier's `cumulativeUsd` adds its `checkUsd` times its `leads` to
// the tier before it; `covered` is at most `leads`; `coveredPercent` is `covered` as a whole
// percent of `leads`, rounded down, null when `leads` is 0.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/json/record.hpp"
#include "core/priority.hpp"
#include "core/report.hpp"
#include "core/runs.hpp"
#include "core/scrapes.hpp"
#include "core/stages/stage.hpp"

namespace quorvel::core::coverage {

struct RunCoverage {
  std::string run_id;
  std::int64_t started_at = 0;
  std::vector<report::Coverage> tiers;

  friend bool operator==(const RunCoverage&, const RunCoverage&) = default;
  static constexpr auto describe() {
    return json::record<RunCoverage>(
        "One run's coverage: each tier's leads planned and checked.",
        json::field<&RunCoverage::run_id>("runId", "The run's id."),
        json::field<&RunCoverage::started_at>("startedAt", "When it started, in milliseconds since 1970."),
        json::field<&RunCoverage::tiers>("tiers", "Each tier, in the order runs check them."));
  }
};
QV_JSON(RunCoverage);

struct TierCost {
  priority::Tier tier{};
  std::uint32_t leads = 0;
  double check_usd = 0;
  double cumulative_usd = 0;
  std::uint32_t covered = 0;
  std::optional<std::uint32_t> covered_percent;

  friend bool operator==(const TierCost&, const TierCost&) = default;
  static constexpr auto describe() {
    return json::record<TierCost>(
        "What checking a tier in full costs a run, and how much of it the run budget covers.",
        json::field<&TierCost::tier>("tier"),
        json::field<&TierCost::leads>("leads", "Its leads, as the latest run planned them."),
        json::field<&TierCost::check_usd>("checkUsd",
                                          "What one check of a lead of it costs, in US dollars, as checks cost "
                                          "lately."),
        json::field<&TierCost::cumulative_usd>(
            "cumulativeUsd", "What checking every lead of it, and of the tiers before it, costs a run."),
        json::field<&TierCost::covered>(
            "covered",
            "How many of its leads the run budget as set now affords, once the tiers before it are paid for."),
        json::field<&TierCost::covered_percent>(
            "coveredPercent",
            "`covered` as a share of `leads`, a whole percent rounded down; null for a tier with no leads.")
            .required());
  }
};
QV_JSON(TierCost);

struct StageCoverage {
  stages::stage::Stage stage{};
  std::uint32_t leads = 0;
  std::uint32_t checked = 0;

  friend bool operator==(const StageCoverage&, const StageCoverage&) = default;
  static constexpr auto describe() {
    return json::record<StageCoverage>(
        "How far the run budget reaches one lead stage.", json::field<&StageCoverage::stage>("stage"),
        json::field<&StageCoverage::leads>("leads", "How many of the organisation's leads the stage holds now."),
        json::field<&StageCoverage::checked>("checked",
                                             "How many of them the runs checked over the coverage's days."));
  }
};
QV_JSON(StageCoverage);

struct BudgetCoverage {
  double budget_usd = 0;
  std::vector<RunCoverage> runs;
  std::vector<TierCost> costs;
  std::vector<StageCoverage> stages;

  friend bool operator==(const BudgetCoverage&, const BudgetCoverage&) = default;
  static constexpr auto describe() {
    return json::record<BudgetCoverage>(
        "How far the run budget goes.",
        json::field<&BudgetCoverage::budget_usd>("budgetUsd",
                                                 "What one run may spend, as set now, in US dollars."),
        json::field<&BudgetCoverage::runs>(
            "runs", "The runs of the days asked that recorded tiers, oldest first: each tier's leads planned and "
                    "checked."),
        json::field<&BudgetCoverage::costs>(
            "costs",
            "What each tier costs a run, in the order runs check them, each adding to those before, and how much "
            "of it the run budget covers; empty before any run recorded tiers."),
        json::field<&BudgetCoverage::stages>(
            "stages", "Each lead stage holding a lead now, its leads and how many of them the runs checked over "
                      "the same days."));
  }
};
QV_JSON(BudgetCoverage);

// The API server's facts of a window.

// Check counts of one run, tier and source; several lines of the same three add up.
struct Checks {
  std::string run_id;
  priority::Tier tier{};
  scrapes::Source source{};
  std::int64_t scrapes = 0;
  std::int64_t leads = 0;
  std::int64_t charged = 0;
  double cost_usd = 0;

  friend bool operator==(const Checks&, const Checks&) = default;
  static constexpr auto describe() {
    return json::record<Checks>(
        "The checks of one run, tier and source, summed.", json::field<&Checks::run_id>("runId"),
        json::field<&Checks::tier>("tier", "The tier the leads stood in."),
        json::field<&Checks::source>("source", "What was asked of Apify."),
        json::field<&Checks::scrapes>("scrapes"),
        json::field<&Checks::leads>("leads", "Leads the checks asked about."),
        json::field<&Checks::charged>("charged", "Leads Apify charged for."),
        json::field<&Checks::cost_usd>("costUsd", "What those checks cost, in US dollars."));
  }
};
QV_JSON(Checks);

struct CoverageFacts {
  std::uint32_t run_budget_cents = 0;
  std::vector<runs::Run> runs;
  std::vector<Checks> checks;
  std::vector<StageCoverage> stages;

  static constexpr auto describe() {
    return json::record<CoverageFacts>(
        "What the API server answers for a coverage window.",
        json::field<&CoverageFacts::run_budget_cents>("runBudgetCents",
                                                      "What one run may spend as set now, in whole US cents."),
        json::field<&CoverageFacts::runs>("runs", "The runs of the window, oldest first."),
        json::field<&CoverageFacts::checks>("checks", "The checks of those runs, summed by run, tier and source."),
        json::field<&CoverageFacts::stages>("stages", "Each lead stage's counts.").or_default());
  }
};
QV_JSON(CoverageFacts);

// What a check of a lead costs when no tier's checks were charged: $1.05 per 1,000 leads.
inline constexpr double fallback_check_usd = 0.00105;

// The runs' coverage and the tier costs, with `stages` left empty for the caller to fill: runs
// without `plannedTiers` are left out; the tiers' leads are the latest such run's plan, and a
// tier's price is what its checks cost per lead charged for posts, over the whole window.
BudgetCoverage measure_coverage(std::span<const runs::Run> runs, std::span<const Checks> checks,
                                std::uint32_t run_budget_cents);

}  // namespace quorvel::core::coverage
