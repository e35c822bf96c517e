#include "analytics/costs.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"

namespace quorvel::analytics::costs {
namespace {

using date::year;

Day on(int y, unsigned m, unsigned d) { return Day{year{y} / m / d}; }

// Wednesday 21 October 2026; its week began on Sunday the 18th.
const Day today = on(2026, 10, 21);

struct Facts {
  std::vector<Charge> charges;
  std::vector<LeadDay> posted;
  std::vector<LeadDay> responded;
};

std::vector<Period> by(PeriodKind kind, const Facts& f, Day on_day = today) {
  return costs_by(kind, f.charges, f.posted, f.responded, on_day);
}

std::vector<std::string> starts(const std::vector<Period>& periods) {
  std::vector<std::string> out;
  for (const auto& p : periods) out.push_back(p.start);
  return out;
}

TEST(CostAnalytics, lists_nothing_before_a_check_was_priced) {
  const Facts f{{}, {{"l1", today}}, {{"l1", today}}};
  for (auto kind : {PeriodKind::day, PeriodKind::week, PeriodKind::month}) EXPECT_TRUE(by(kind, f).empty());
}

TEST(CostAnalytics, gives_one_charge_of_today_one_period_of_each_kind) {
  const Facts f{{{"l1", 0.02, today}}, {{"l1", today}}, {}};
  const std::pair<PeriodKind, const char*> kinds[] = {
      {PeriodKind::day, "2026-10-21"}, {PeriodKind::week, "2026-10-18"}, {PeriodKind::month, "2026-10-01"}};
  for (const auto& [kind, start] : kinds) {
    const auto periods = by(kind, f);
    ASSERT_EQ(periods.size(), 1u) << start;
    EXPECT_EQ(periods[0], (Period{start, 0.02, 1, 1, 0, 0.02, std::nullopt, 0})) << start;
  }
  EXPECT_EQ(core::json::write_text(by(PeriodKind::day, f)[0]),
            R"({"start":"2026-10-21","spentUsd":0.02,"checked":1,"active":1,"responded":0,)"
            R"("perActiveUsd":0.02,"perRespondedUsd":null,"silentUsd":0.0})");
}

TEST(CostAnalytics, counts_leads_once_a_period_and_sums_what_went_on_silent_ones) {
  const Day yesterday = on(2026, 10, 20);
  const Facts f{{{"l1", 0.5, yesterday}, {"l1", 0.25, yesterday}, {"l2", 1.0, yesterday}, {"l3", 2.0, today}},
                {{"l2", yesterday}, {"l4", yesterday}},
                {{"l4", yesterday}, {"l4", yesterday}}};
  const auto days = by(PeriodKind::day, f);
  ASSERT_EQ(starts(days), (std::vector<std::string>{"2026-10-20", "2026-10-21"}));
  // l1 twice counts once; l4 posted and responded unchecked: active and responding, no silent cost.
  EXPECT_EQ(days[0], (Period{"2026-10-20", 1.75, 2, 2, 1, 0.875, 1.75, 0.75}));
  EXPECT_EQ(days[1], (Period{"2026-10-21", 2.0, 1, 0, 0, std::nullopt, std::nullopt, 2.0}));
  // The week holds both days: l2 and l4 active in it, so only l1's and l3's dollars were silent.
  const auto weeks = by(PeriodKind::week, f);
  ASSERT_EQ(weeks.size(), 1u);
  EXPECT_EQ(weeks[0], (Period{"2026-10-18", 3.75, 3, 2, 1, 1.875, 3.75, 2.75}));
}

TEST(CostAnalytics, lists_a_day_without_charges_inside_the_range) {
  const Facts f{{{"l1", 0.3, on(2026, 10, 19)}}, {{"l9", on(2026, 10, 20)}}, {}};
  const auto days = by(PeriodKind::day, f);
  ASSERT_EQ(days.size(), 3u);
  EXPECT_EQ(days[1], (Period{"2026-10-20", 0, 0, 1, 0, 0.0, std::nullopt, 0}));
  EXPECT_EQ(days[2], (Period{"2026-10-21", 0, 0, 0, 0, std::nullopt, std::nullopt, 0}));
}

TEST(CostAnalytics, keeps_the_last_periods_of_each_kind_from_the_first_charge) {
  const Facts f{{{"l1", 1, today - date::days(45)}, {"l1", 1, on(1602, 1, 1)}}, {}, {}};
  const auto days = by(PeriodKind::day, Facts{{{"l1", 1, today - date::days(45)}}, {}, {}});
  ASSERT_EQ(days.size(), 30u);
  EXPECT_EQ(days.front().start, "2026-09-22");
  EXPECT_EQ(days.back().start, "2026-10-21");
  // A charge centuries back: still the last 12 weeks and months, ending with the current ones.
  const auto weeks = by(PeriodKind::week, f);
  ASSERT_EQ(weeks.size(), 12u);
  EXPECT_EQ(weeks.front().start, "2026-08-02");
  EXPECT_EQ(weeks.back().start, "2026-10-18");
  const auto months = by(PeriodKind::month, f);
  ASSERT_EQ(months.size(), 12u);
  EXPECT_EQ(months.front().start, "2025-11-01");
  EXPECT_EQ(months.back().start, "2026-10-01");
}

TEST(CostAnalytics, splits_weeks_between_saturday_and_sunday) {
  const Facts f{{{"l1", 1, on(2026, 10, 17)}, {"l2", 2, on(2026, 10, 18)}}, {}, {}};
  const auto weeks = by(PeriodKind::week, f);
  ASSERT_EQ(starts(weeks), (std::vector<std::string>{"2026-10-11", "2026-10-18"}));
  EXPECT_EQ(weeks[0].spent_usd, 1);
  EXPECT_EQ(weeks[1].spent_usd, 2);
}

TEST(CostAnalytics, counts_a_charge_dated_tomorrow_only_in_the_current_week_and_month) {
  const Facts f{{{"l1", 1, on(2026, 10, 22)}}, {}, {}};
  EXPECT_TRUE(by(PeriodKind::day, f).empty());
  EXPECT_EQ(by(PeriodKind::week, f).at(0).spent_usd, 1);
  EXPECT_EQ(by(PeriodKind::month, f).at(0).spent_usd, 1);
  // On a Saturday the last of the month, tomorrow is another week and another month.
  const Day saturday = on(2026, 10, 31);
  const Facts g{{{"l1", 1, on(2026, 11, 1)}}, {}, {}};
  for (auto kind : {PeriodKind::day, PeriodKind::week, PeriodKind::month}) EXPECT_TRUE(by(kind, g, saturday).empty());
  // With an earlier charge beside it, tomorrow's adds to no day.
  const Facts h{{{"l1", 1, on(2026, 10, 22)}, {"l2", 4, today}}, {}, {}};
  const auto days = by(PeriodKind::day, h);
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(days[0].spent_usd, 4);
}

TEST(CostAnalytics, needs_the_facts_from_the_earliest_of_the_three_windows) {
  // Twelve months back reaches further than 30 days or twelve weeks.
  EXPECT_EQ(first_needed(today), on(2025, 11, 1));
}

}  // namespace
}  // namespace quorvel::analytics::costs
