/*
 * Checks the engagement counts against hand-built facts, with the shared calendar clock pinned to
 * Berlin so that results do not depend on the machine. Each test builds instants in UTC, runs one
 * counting function and compares whole records where it can, so a count landing in the wrong field
 * fails too. Several instants sit within minutes or hours of local midnight, where UTC and Berlin
 * disagree on the date.
 */
#include "analytics/engagement.hpp"

#include <limits>
#include <vector>

#include <date/tz.h>
#include <gtest/gtest.h>

namespace quorvel::analytics {
namespace {

using namespace std::chrono_literals;
using core::analytics::Collected;
using core::analytics::Standing;
using core::analytics::Week;
using core::proposals::Status;

Day on(int y, unsigned m, unsigned d) { return Day{date::year{y} / m / d}; }
// The default of noon UTC is 13:00 or 14:00 in Berlin, so a test that gives no time gets the same
// date in both zones. Tests of day edges pass their own time.
std::int64_t utc_ms(int y, unsigned m, unsigned d, std::chrono::milliseconds time = 12h) {
  return (date::sys_days{date::year{y} / m / d} + time).time_since_epoch().count();
}
// A fixed 168 hours. Across a clock change the local time moves by an hour, which from noon never
// reaches another day.
constexpr std::int64_t week_ms = 7 * 86'400'000;

// Days are counted in a named zone; nothing reads TZ.
class Engagement : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is state shared by the whole process, so it is saved before the zone is replaced.
    saved_ = clock();
    clock().zone = date::locate_zone("Europe/Berlin");
  }
  // Puts the saved clock back, so tests that run later do not inherit Berlin.
  void TearDown() override { clock() = saved_; }

 private:
  Clock saved_;
};

// Flags default to false, so a call names only what it needs; they are positional, in the order
// Collected declares them.
Collected item(std::int64_t at, std::optional<Status> proposal, bool commented = false, bool engaged = false,
               bool scheduled = false, bool settled = false) {
  return {at, proposal, commented, engaged, scheduled, settled};
}

TEST_F(Engagement, counts_a_proposed_activity_under_the_furthest_outcome_it_got) {
  using Counts = core::analytics::Day;
  struct Case {
    const char* name;
    Collected item;
    // A pointer to the one member expected to be 1; a null pointer also means that `proposed` must
    // stay 0.
    std::uint32_t Counts::*outcome;  // none: collected alone
  };
  const std::int64_t at = utc_ms(2026, 10, 20);
  const Case cases[] = {
      {"commented and reacted", item(at, Status::written, true, true, true, true), &Counts::commented},
      {"reacted and scheduled", item(at, Status::written, false, true, true), &Counts::engaged},
      {"scheduled and settled", item(at, Status::failed, false, false, true, true), &Counts::scheduled},
      {"settled", item(at, Status::writing, false, false, false, true), &Counts::skipped},
      {"written", item(at, Status::written), &Counts::to_review},
      {"writing", item(at, Status::writing), &Counts::writing},
      {"failed", item(at, Status::failed), &Counts::failed},
      {"cancelled, even when commented", item(at, Status::cancelled, true), nullptr},
      {"no proposal, even when engaged", item(at, std::nullopt, false, true), nullptr},
  };
  for (const auto& c : cases) {
    const std::vector<Collected> collected{c.item};
    // The window is a single day, so the result has one record and nothing can hide in a
    // neighbour.
    const auto days = count_days(collected, on(2026, 10, 20), on(2026, 10, 20));
    ASSERT_EQ(days.size(), 1u);
    Counts expected;
    expected.date = "2026-10-20";
    expected.collected = 1;
    if (c.outcome) {
      expected.proposed = 1;
      expected.*c.outcome = 1;
    }
    // Comparing the full record proves that the other outcomes stayed at 0, not just that the
    // right one rose.
    EXPECT_EQ(days[0], expected) << c.name;
  }
}

TEST_F(Engagement, counts_each_activity_on_its_local_day_of_the_window_only) {
  // Berlin is two hours ahead in October: 22:30 UTC on the 19th is the 20th there.
  const std::vector<Collected> collected{
      item(utc_ms(2026, 10, 19, 21h + 59min), Status::written),  // 23:59 on the 19th: before the window
      item(utc_ms(2026, 10, 19, 22h + 30min), Status::written),  // 00:30 on the 20th
      item(utc_ms(2026, 10, 21), std::nullopt),
      item(utc_ms(2026, 10, 21, 21h + 59min), Status::writing),  // 23:59 on the 21st
      item(utc_ms(2026, 10, 21, 22h), Status::written),          // the 22nd: after today
      item(std::numeric_limits<std::int64_t>::min(), Status::written),
  };
  const auto days = count_days(collected, on(2026, 10, 20), on(2026, 10, 21));
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].date, "2026-10-20");
  EXPECT_EQ(days[1].date, "2026-10-21");
  // Of the six items, one falls on the 20th and two on the 21st. The other three are before the
  // window, after it, or at an instant with no local date.
  EXPECT_EQ(days[0].collected, 1u);
  EXPECT_EQ(days[0].to_review, 1u);
  EXPECT_EQ(days[1].collected, 2u);
  EXPECT_EQ(days[1].proposed, 1u);
  EXPECT_EQ(days[1].writing, 1u);
}

TEST_F(Engagement, narrows_the_funnel_over_the_leads_on_the_list_now) {
  const std::int64_t added = utc_ms(2026, 10, 19);
  const std::vector<Standing> standings{
      {added, std::nullopt, true, true, true, true},   // the whole way
      {added, std::nullopt, true, true, false, false},
      {added, std::nullopt, true, false, true, true},  // responded without being engaged: stops at active
      {added, std::nullopt, false, true, true, false},
      {added, std::nullopt, false, false, false, false},
      {added, utc_ms(2026, 10, 20), true, true, true, true},  // removed: in no count of the list
  };
  const auto leads = count_leads(standings, on(2026, 10, 21));
  // Five leads remain once the removed one is left out. The first three are active, the first two
  // of those engaged, and only the first also responded, hence 5, 3, 2, 1.
  EXPECT_EQ(leads.funnel, (core::analytics::Funnel{5, 3, 2, 1}));
  // The first, third and fourth leads commented, and the fourth got no response. It is also not
  // active, which shows that comments do not depend on the funnel.
  EXPECT_EQ(leads.comments, (core::analytics::Comments{3, 2}));
}

TEST_F(Engagement, counts_the_growth_of_the_list_by_week_from_sunday) {
  const Day today = on(2026, 10, 21);  // a Wednesday; its week starts on Sunday the 18th
  struct Case {
    const char* name;
    std::vector<Standing> standings;
    std::vector<Week> weeks;
  };
  const Case cases[] = {
      {"no leads: this week alone", {}, {{"2026-10-18", 0, 0}}},
      {"removed this week, added the week before",
       {{utc_ms(2026, 10, 14), utc_ms(2026, 10, 19), false, false, false, false},
        {utc_ms(2026, 10, 18, 1h), std::nullopt, false, false, false, false}},
       {{"2026-10-11", 1, 0}, {"2026-10-18", 1, 1}}},
      {"added on Saturday night, local time, is the week before",
       {{utc_ms(2026, 10, 17, 21h), std::nullopt, false, false, false, false}},
       {{"2026-10-11", 1, 0}, {"2026-10-18", 0, 0}}},
      {"added after this week: no weeks",
       {{utc_ms(2026, 10, 26), std::nullopt, false, false, false, false}},
       {}},
  };
  // A week with nothing in it must still be present with zeros, since the lists are compared
  // whole.
  for (const auto& c : cases) EXPECT_EQ(count_leads(c.standings, today).weeks, c.weeks) << c.name;
}

TEST_F(Engagement, answers_the_last_26_weeks_of_a_list_40_weeks_old) {
  const Day today = on(2026, 10, 21);
  std::vector<Standing> standings;
  const std::int64_t now = utc_ms(2026, 10, 21);
  // One lead is added in each of 40 weeks, this week included, so every week answered should show
  // exactly one.
  for (int week = 0; week < 40; ++week) standings.push_back({now - week * week_ms, std::nullopt, false, false, false, false});
  // Both its dates lie more than 25 weeks back, so neither may be counted, nor be pushed into the
  // first week shown.
  standings.push_back({now - 39 * week_ms, now - 30 * week_ms, false, false, false, false});  // removed in a week left out

  const auto weeks = count_leads(standings, today).weeks;
  ASSERT_EQ(weeks.size(), 26u);
  EXPECT_EQ(weeks.back(), (Week{"2026-10-18", 1, 0}));
  // 25 weeks before 18 October is 26 April 2026.
  EXPECT_EQ(weeks.front().start, day_key(on(2026, 10, 18) - date::days{7 * 25}));
  for (const auto& week : weeks) {
    EXPECT_EQ(week.added, 1u) << week.start;
    EXPECT_EQ(week.removed, 0u) << week.start;
  }
}

TEST_F(Engagement, counts_the_run_order_by_tier) {
  using core::priority::Tier;
  std::vector<core::priority::RunOrderEntry> order;
  for (Tier tier : {Tier::dormant, Tier::fresh, Tier::dormant, Tier::quiet, Tier::dormant})
    order.push_back({"l", std::nullopt, std::nullopt, tier, core::priority::Band::other});
  // The tiers come mixed on purpose: one fresh, no active, one quiet and three dormant, whatever
  // their order.
  EXPECT_EQ(count_tiers(order), (core::priority::Tiers{1, 0, 1, 3}));
}

}  // namespace
}  // namespace quorvel::analytics
