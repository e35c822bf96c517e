#include "core/coverage.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "core/usage.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
namespace coverage = quorvel::core::coverage;
namespace usage = quorvel::core::usage;
using quorvel::core::priority::Tier;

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
  EXPECT_EQ(facts->checks.at(0), (coverage::Checks{"r1", Tier::active, quorvel::core::scrapes::Source::posts, 2, 2, 1, 0.1}));
}

TEST(UsageRecords, write_in_order_and_read_research_whose_cost_apify_did_not_say) {
  usage::Usage answer{2.5, {{"r1", 9, 0.3}}, {{"2026-10-11", 2, 12, 0.04}}, {{"2026-10-11", 2, 0.01}}};
  EXPECT_EQ(json::write_text(answer),
            R"({"budgetUsd":2.5,"runs":[{"runId":"r1","startedAt":9,"spentUsd":0.3}],)"
            R"("research":[{"date":"2026-10-11","researches":2,"returned":12,"costUsd":0.04}],)"
            R"("lookups":[{"date":"2026-10-11","lookups":2,"costUsd":0.01}]})");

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
    if (!c.reads) continue;
    EXPECT_EQ(facts->researches.at(0).research.cost_usd, c.cost);
    EXPECT_EQ(facts->researches.at(0).research.returned, 1u);
    EXPECT_EQ(facts->researches.at(0).created_at, 5);
  }
}

}  // namespace
