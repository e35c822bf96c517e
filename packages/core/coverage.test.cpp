/*
 * Tests the coverage and usage records as JSON, and the figures of measure_coverage. The record
 * tests compare schemas with golden files, written text with exact strings, and check which texts
 * are read or refused. The `measure` namespace builds runs and check lines through two small
 * helpers and feeds them straight to measure_coverage, with no JSON between. Most of its expected
 * numbers can be worked out by hand from a tier's price, its planned leads and the budget in
 * cents.
 */
#include "core/coverage.hpp"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "core/usage.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
namespace coverage = quorvel::core::coverage;
namespace usage = quorvel::core::usage;
using quorvel::core::priority::Tier;

// Gathers the schemas under their type names in one object, so a single golden file covers them
// all. A change to a described field that alters its schema fails here until the golden file is
// changed with it.
TEST(CoverageRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["BudgetCoverage"] = json::schema_for<coverage::BudgetCoverage>();
  all["RunCoverage"] = json::schema_for<coverage::RunCoverage>();
  all["TierCost"] = json::schema_for<coverage::TierCost>();
  all["StageCoverage"] = json::schema_for<coverage::StageCoverage>();
  all["CoverageFacts"] = json::schema_for<coverage::CoverageFacts>();
  quorvel::testing::expect_golden("packages/core/golden/coverage.schemas.json", all.dump(2) + "\n");
}

TEST(UsageRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["Usage"] = json::schema_for<usage::Usage>();
  all["RunSpend"] = json::schema_for<usage::RunSpend>();
  all["ResearchDay"] = json::schema_for<usage::ResearchDay>();
  all["LookupDay"] = json::schema_for<usage::LookupDay>();
  all["UsageFacts"] = json::schema_for<usage::UsageFacts>();
  quorvel::testing::expect_golden("packages/core/golden/usage.schemas.json", all.dump(2) + "\n");
}

// The whole text is compared, so key order and number form are pinned too. `coveredPercent` must
// appear as null rather than be dropped. The figures are set by hand, not computed: nothing here
// ties 1.5 to 0.002.
TEST(CoverageRecords, write_a_tier_without_leads_with_a_null_percent) {
  coverage::BudgetCoverage answer;
  answer.budget_usd = 2.5;
  answer.runs.push_back({"r1", 7, {{Tier::fresh, 3, 2}}});
  answer.costs.push_back({Tier::quiet, 0, 0.002, 1.5, 0, std::nullopt});
  answer.stages.push_back({quorvel::core::stages::stage::Stage::warm, 40, 31});
  EXPECT_EQ(json::write_text(answer),
            R"({"budgetUsd":2.5,"runs":[{"runId":"r1","startedAt":7,"tiers":[{"tier":"fresh","planned":3,"checked":2}]}],)"
            R"("costs":[{"tier":"quiet","leads":0,"checkUsd":0.002,"cumulativeUsd":1.5,"covered":0,"coveredPercent":null}],)"
            R"("stages":[{"stage":"warm","leads":40,"checked":31}]})");
}

// Only `stages` may be missing, as its field is declared with or_default(). An unknown key is
// ignored, while a missing `checks`, a negative budget for an unsigned field and a stage word
// outside the enum each refuse the whole text.
TEST(CoverageRecords, read_the_facts_with_stages_left_out_as_none) {
  struct Case {
    const char* text;
    bool reads;
  };
  const char* line = R"({"runId":"r1","tier":"active","source":"posts","scrapes":2,"leads":2,"charged":1,"costUsd":0.1})";
  for (const Case& c : {Case{R"({"runBudgetCents":100,"runs":[],"checks":[],"other":1})", true},
                        Case{R"({"runBudgetCents":100,"runs":[],"checks":[],"stages":[{"stage":"new","leads":1,"checked":0}]})", true},
                        Case{R"({"runBudgetCents":100,"runs":[]})", false},
                        Case{R"({"runBudgetCents":-1,"runs":[],"checks":[]})", false},
                        Case{R"({"runBudgetCents":1,"runs":[],"checks":[],"stages":[{"stage":"hot","leads":1,"checked":0}]})", false}}) {
    EXPECT_EQ(json::read<coverage::CoverageFacts>(c.text).ok(), c.reads) << c.text;
  }
  auto facts = json::read<coverage::CoverageFacts>(std::string(R"({"runBudgetCents":35,"runs":[],"checks":[)") + line +
                                                   "]}");
  ASSERT_TRUE(facts.ok());
  EXPECT_TRUE(facts->stages.empty());
  // Aggregate order after the source is scrapes, leads, charged, cost. Comparing 0.1 exactly holds
  // because the text and the literal both become the nearest double.
  EXPECT_EQ(facts->checks.at(0), (coverage::Checks{"r1", Tier::active, quorvel::core::scrapes::Source::posts, 2, 2, 1, 0.1}));
}

// An unsaid cost may be an absent key or an explicit null, and both read as no value, never as 0.
// The last case fails for want of `createdAt`, not for its missing cost.
TEST(UsageRecords, write_in_order_and_read_research_whose_cost_apify_did_not_say) {
  usage::Usage answer{2.5, {{"r1", 9, 0.3}}, {{"2026-10-11", 2, 12, 0.04}}, {{"2026-10-11", 2, 0.01}}};
  EXPECT_EQ(json::write_text(answer),
            R"({"budgetUsd":2.5,"runs":[{"runId":"r1","startedAt":9,"spentUsd":0.3}],)"
            R"("research":[{"date":"2026-10-11","researches":2,"returned":12,"costUsd":0.04}],)"
            R"("lookups":[{"date":"2026-10-11","lookups":2,"costUsd":0.01}]})");

  // Both fragments leave their object open: each case closes the research itself, and the read
  // below adds the list and the final brace.
  const std::string head = R"({"runBudgetCents":250,"runs":[{"runId":"r1","startedAt":9,"spentUsd":0.3}],"lookups":[],)";
  const std::string research = R"("profileUrl":"https://www.linkedin.com/in/ada","details":true,"posts":0,"comments":0,"returned":1)";
  struct Case {
    std::string researches;
    bool reads;
    std::optional<double> cost;
  };
  for (const Case& c : {Case{"[{" + research + R"(,"createdAt":5}])", true, std::nullopt},
                        Case{"[{" + research + R"(,"costUsd":null,"createdAt":5}])", true, std::nullopt},
                        Case{"[{" + research + R"(,"costUsd":0.004,"createdAt":5}])", true, 0.004},
                        Case{"[{" + research + "}]", false, std::nullopt}}) {
    auto facts = json::read<usage::UsageFacts>(head + R"("researches":)" + c.researches + "}");
    ASSERT_EQ(facts.ok(), c.reads) << c.researches;
    // A refused text has no facts to look into, so the checks below must be skipped.
    if (!c.reads) continue;
    EXPECT_EQ(facts->researches.at(0).research.cost_usd, c.cost);
    EXPECT_EQ(facts->researches.at(0).research.returned, 1u);
    EXPECT_EQ(facts->researches.at(0).created_at, 5);
  }
}

// Figures of measure_coverage over small fixtures: a run per plan, check lines by tier and source.
namespace measure {

using quorvel::core::priority::Tiers;
using RunRecord = quorvel::core::runs::Run;
using quorvel::core::scrapes::Source;

// Sets just the three members measure_coverage reads; the rest keep their defaults.
RunRecord run(std::string id, std::int64_t started, std::optional<Tiers> planned) {
  RunRecord r;
  r.id = std::move(id);
  r.started_at = started;
  r.planned_tiers = planned;
  return r;
}
// The 1 is the scrapes count, fixed because no figure of measure_coverage depends on it.
coverage::Checks line(std::string run, Tier tier, Source source, std::int64_t leads, std::int64_t charged, double cost) {
  return {std::move(run), tier, source, 1, leads, charged, cost};
}

// The check line is charged and names the run, yet yields no price: without a plan there are no
// tier leads to multiply by. The budget is still converted, 250 cents to 2.5 dollars.
TEST(MeasureCoverage, leaves_runs_and_costs_empty_before_any_run_recorded_tiers) {
  const std::vector<RunRecord> runs{run("r1", 1, std::nullopt)};
  const std::vector<coverage::Checks> checks{line("r1", Tier::fresh, Source::posts, 3, 3, 0.01)};
  const auto out = coverage::measure_coverage(runs, checks, 250);
  EXPECT_EQ(out.budget_usd, 2.5);
  EXPECT_TRUE(out.runs.empty());
  EXPECT_TRUE(out.costs.empty());
}

// Fresh of r1 adds its two posts lines, 2 + 3 = 5, and ignores the 50 leads of comments; the 9 of
// reactions likewise leave quiet at 0. A line naming a run that isn't in the list counts nowhere,
// and the run without a plan gets no entry.
TEST(MeasureCoverage, counts_each_run_by_its_posts_checks_in_the_servers_order) {
  const std::vector<RunRecord> runs{run("r1", 10, Tiers{5, 6, 7, 8}), run("old", 11, std::nullopt),
                              run("r2", 12, Tiers{1, 2, 3, 4})};
  const std::vector<coverage::Checks> checks{
      line("r1", Tier::fresh, Source::posts, 2, 2, 0), line("r1", Tier::fresh, Source::posts, 3, 3, 0),
      line("r1", Tier::fresh, Source::comments, 50, 50, 0), line("r1", Tier::quiet, Source::reactions, 9, 9, 0),
      line("r2", Tier::dormant, Source::posts, 4, 0, 0), line("other", Tier::active, Source::posts, 6, 6, 0)};
  const auto out = coverage::measure_coverage(runs, checks, 100);
  ASSERT_EQ(out.runs.size(), 2u);
  EXPECT_EQ(out.runs[0], (coverage::RunCoverage{"r1", 10,
                                                {{Tier::fresh, 5, 5}, {Tier::active, 6, 0}, {Tier::quiet, 7, 0},
                                                 {Tier::dormant, 8, 0}}}));
  EXPECT_EQ(out.runs[1].run_id, "r2");
  // All four count as checked although none was charged: coverage goes by leads asked about,
  // prices by leads charged.
  EXPECT_EQ(out.runs[1].tiers[3], (quorvel::core::report::Coverage{Tier::dormant, 4, 4}));
  // The tiers' leads are the latest run's plan that has one.
  ASSERT_EQ(out.costs.size(), 4u);
  EXPECT_EQ(out.costs[0].leads, 1u);
  EXPECT_EQ(out.costs[3].leads, 4u);
}

// A price is a tier's cost from all sources over its posts charges. With comments that is (0.02 +
// 0.01) / 10 = 0.003, not a division by 15. The mean case gives (0.002 + 0.004) / 2 = 0.003 to
// active and dormant. In the last case active has no posts charge, so its 5.0 enters neither its
// own price nor the mean.
TEST(MeasureCoverage, prices_each_tier_by_its_checks_per_lead_charged_for_posts) {
  struct Case {
    const char* name;
    std::vector<coverage::Checks> checks;
    std::array<double, 4> check_usd;
  };
  const std::vector<Case> cases{
      {"no checks at all: $1.05 per 1,000 leads", {}, {0.00105, 0.00105, 0.00105, 0.00105}},
      {"one measured tier lends its price to the rest",
       {line("r", Tier::fresh, Source::posts, 10, 10, 0.02)},
       {0.002, 0.002, 0.002, 0.002}},
      {"the mean of the measured prices for the tiers without one",
       {line("r", Tier::fresh, Source::posts, 10, 10, 0.02), line("r", Tier::quiet, Source::posts, 10, 10, 0.04)},
       {0.002, 0.003, 0.004, 0.003}},
      {"comments add to a measured tier's cost, not to what was charged",
       {line("r", Tier::fresh, Source::posts, 10, 10, 0.02), line("r", Tier::fresh, Source::comments, 5, 5, 0.01)},
       {0.003, 0.003, 0.003, 0.003}},
      {"posts charged nothing: no measured price, whatever its comments cost",
       {line("r", Tier::fresh, Source::posts, 10, 10, 0.02), line("r", Tier::active, Source::posts, 4, 0, 0),
        line("r", Tier::active, Source::comments, 4, 4, 5.0)},
       {0.002, 0.002, 0.002, 0.002}},
  };
  // The plan only has to exist for prices to be computed; its lead counts don't affect them.
  const std::vector<RunRecord> runs{run("r", 1, Tiers{1, 1, 1, 1})};
  for (const auto& c : cases) {
    const auto out = coverage::measure_coverage(runs, c.checks, 100);
    ASSERT_EQ(out.costs.size(), 4u) << c.name;
    for (std::size_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(out.costs[i].check_usd, c.check_usd[i]) << c.name << " " << i;
  }
}

// In the first case 500 * 0.00105 leaves 0.475 of the dollar, and 0.475 / 0.00105 is about 452.4,
// so 452 of 1000 active leads, 45 percent. Active's full 1.05 is then deducted, which leaves
// nothing for dormant. In the second, 175 of 300 is 58.3, cut to 58.
TEST(MeasureCoverage, pays_the_tiers_in_run_order_from_the_budget) {
  struct Case {
    const char* name;
    Tiers planned;
    std::uint32_t cents;
    std::vector<coverage::Checks> checks;
    std::array<std::uint32_t, 4> covered;
    // No value means the tier has no leads; 0 means it has leads and the budget affords none, or
    // less than one percent, of them.
    std::array<std::optional<std::uint32_t>, 4> percent;
  };
  // One charged lead makes the price the line's own cost, 0.002, which the unmeasured tiers then
  // take over as well.
  const auto fresh_at_two_tenths_of_a_cent = std::vector{line("r", Tier::fresh, Source::posts, 1, 1, 0.002)};
  const std::vector<Case> cases{
      {"fallback price: 500 fresh cost 0.525 of $1, 452 more afforded",
       {500, 1000, 0, 10},
       100,
       {},
       {500, 452, 0, 0},
       {100, 45, std::nullopt, 0}},
      {"35 cents at 0.002 afford 175, not the hair under it",
       {300, 0, 0, 0},
       35,
       fresh_at_two_tenths_of_a_cent,
       {175, 0, 0, 0},
       {58, std::nullopt, std::nullopt, std::nullopt}},
      {"no budget covers nothing", {3, 0, 2, 1}, 0, {}, {0, 0, 0, 0}, {0, std::nullopt, 0, 0}},
      {"free checks cover every lead, budget or not",
       {7, 8, 0, 4294967295u},
       0,
       {line("r", Tier::fresh, Source::posts, 5, 5, 0)},
       {7, 8, 0, 4294967295u},
       {100, 100, std::nullopt, 100}},
      {"a price so small the quotient exceeds every integer covers all leads",
       {4294967295u, 1, 0, 0},
       5000,
       {line("r", Tier::fresh, Source::posts, 1, 1, 1e-300)},
       {4294967295u, 1, 0, 0},
       {100, 100, std::nullopt, std::nullopt}},
  };
  for (const auto& c : cases) {
    const std::vector<RunRecord> runs{run("r", 1, c.planned)};
    const auto out = coverage::measure_coverage(runs, c.checks, c.cents);
    ASSERT_EQ(out.costs.size(), 4u) << c.name;
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(out.costs[i].covered, c.covered[i]) << c.name << " " << i;
      EXPECT_EQ(out.costs[i].covered_percent, c.percent[i]) << c.name << " " << i;
    }
  }
}

// At the fallback price the tiers cost 0.525, 0, 0.21 and 0.105, which gives the running sums
// below. The empty braces stand for no check lines. The sum counts full tiers and would be the
// same under any budget.
TEST(MeasureCoverage, adds_each_tier_to_the_cost_of_those_before_it) {
  const std::vector<RunRecord> runs{run("r", 1, Tiers{500, 0, 200, 100})};
  const auto out = coverage::measure_coverage(runs, {}, 100);
  ASSERT_EQ(out.costs.size(), 4u);
  EXPECT_DOUBLE_EQ(out.costs[0].cumulative_usd, 0.525);
  EXPECT_DOUBLE_EQ(out.costs[1].cumulative_usd, 0.525);  // no leads: the tier before's
  EXPECT_EQ(out.costs[1].covered, 0u);
  EXPECT_EQ(out.costs[1].covered_percent, std::nullopt);
  EXPECT_DOUBLE_EQ(out.costs[2].cumulative_usd, 0.735);
  EXPECT_DOUBLE_EQ(out.costs[3].cumulative_usd, 0.84);
  EXPECT_EQ(out.costs[0].tier, Tier::fresh);
  EXPECT_EQ(out.costs[3].tier, Tier::dormant);
}

}  // namespace measure

}  // namespace
