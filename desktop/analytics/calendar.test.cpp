/*
 * Checks the reporting calendar with tables of dates, zones and instants. The functions under test
 * take the zone and the time from one shared clock, so the fixture saves it before each test and
 * puts it back afterwards, and at() sets both for a case. Day keys and period starts are plain
 * date arithmetic and need no clock. The remaining tests pick instants close to a local midnight
 * or a change of offset, where a mistake would move the result to another day.
 */
#include "analytics/calendar.hpp"

#include <limits>

#include <date/tz.h>
#include <gtest/gtest.h>

namespace quorvel::analytics {
namespace {

using namespace std::chrono_literals;
using date::year;

// Nothing here checks that the date exists, so cases must pass real ones.
Day on(int y, unsigned m, unsigned d) { return Day{year{y} / m / d}; }

// The time is added to UTC midnight. The sum has millisecond precision even when the time is left
// at zero, so the count is in milliseconds and not in days.
std::int64_t utc_ms(int y, unsigned m, unsigned d, std::chrono::milliseconds time = 0ms) {
  return (date::sys_days{year{y} / m / d} + time).time_since_epoch().count();
}

// Each test names its zone and its instant; nothing reads TZ or the real clock.
class Calendar : public ::testing::Test {
 protected:
  // clock() returns a reference to one static object, so a zone or time set by one test would
  // otherwise carry over into the next.
  void SetUp() override { saved_ = clock(); }
  void TearDown() override { clock() = saved_; }

  static void at(const char* zone, std::int64_t ms) {
    clock().zone = date::locate_zone(zone);
    // The instant is captured by value because the function is called long after at() has
    // returned.
    clock().now = [ms] { return std::chrono::system_clock::time_point(std::chrono::milliseconds(ms)); };
  }

 private:
  Clock saved_;
};

TEST_F(Calendar, writes_and_reads_day_keys) {
  EXPECT_EQ(day_key(on(2026, 3, 5)), "2026-03-05");
  EXPECT_EQ(day_key(on(987, 12, 31)), "0987-12-31");
  EXPECT_EQ(parse_day("2026-03-05"), on(2026, 3, 5));
  EXPECT_EQ(parse_day("2028-02-29"), on(2028, 2, 29));
  // Each text fails at some step of the parser. "2026-3-5" is too short, and "2027-02-29" is well
  // formed but not a leap day. " 2026-03-05" has the length and dashes of a five-digit year, so it
  // is the space among the digits that rejects it; the plus sign in "+026-03-05" fails the same
  // way.
  for (const char* bad : {"2026-02-30", "2026-13-01", "2027-02-29", "2026-00-10", "2026-10-00", "yesterday", "",
                          "2026-3-5", "2026/03/05", " 2026-03-05", "2026-03-05 ", "2026-03-0x", "+026-03-05"})
    EXPECT_EQ(parse_day(bad), std::nullopt) << '"' << bad << '"';
}

TEST_F(Calendar, starts_weeks_on_sunday_and_months_on_the_first) {
  struct Case {
    PeriodKind kind;
    Day day, start;
  };
  // A week's start is found by going back the days since Sunday: six from Saturday 24 October to
  // the 18th, and none from a Sunday.
  const Case cases[] = {
      {PeriodKind::week, on(2026, 10, 24), on(2026, 10, 18)},  // a Saturday
      {PeriodKind::week, on(2026, 10, 18), on(2026, 10, 18)},  // a Sunday
      {PeriodKind::week, on(2026, 10, 19), on(2026, 10, 18)},  // a Monday
      {PeriodKind::week, on(2027, 1, 2), on(2026, 12, 27)},    // across the year
      {PeriodKind::month, on(2026, 1, 31), on(2026, 1, 1)},
      {PeriodKind::month, on(2026, 1, 1), on(2026, 1, 1)},
      {PeriodKind::day, on(2026, 10, 24), on(2026, 10, 24)},
  };
  for (const auto& c : cases) EXPECT_EQ(period_start(c.kind, c.day), c.start) << day_key(c.day);
}

TEST_F(Calendar, steps_to_the_next_period_and_stops_at_the_calendars_end) {
  struct Case {
    PeriodKind kind;
    Day start;
    std::optional<Day> next;
  };
  // The last two start in year 32766, the last one in range. The next day and the next month would
  // both begin on 1 January 32767, so there is no next period.
  const Case cases[] = {
      {PeriodKind::day, on(2026, 2, 28), on(2026, 3, 1)},
      {PeriodKind::week, on(2026, 12, 27), on(2027, 1, 3)},
      {PeriodKind::month, on(2026, 12, 1), on(2027, 1, 1)},
      {PeriodKind::month, on(2026, 1, 1), on(2026, 2, 1)},
      {PeriodKind::day, on(32766, 12, 31), std::nullopt},
      {PeriodKind::month, on(32766, 12, 1), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(next_period_start(c.kind, c.start), c.next) << day_key(c.start);
}

TEST_F(Calendar, counts_the_window_back_from_the_local_today) {
  at("UTC", utc_ms(2026, 10, 21, 12h));
  struct Case {
    std::uint32_t days;
    Day first;
  };
  // The window includes today, so 30 days go back 29, from 21 October to 22 September. The large
  // counts take different paths: 2,147,483,647 goes back one day less than that and fails against
  // the calendar's earliest day, while 2,147,483,649 goes back exactly 2^31 days and is turned
  // away before any subtraction.
  const Case cases[] = {
      {30, on(2026, 9, 22)},
      {1, on(2026, 10, 21)},
      {0, on(2026, 10, 21)},
      {365, on(2025, 10, 22)},
      // Past the calendar's start, or a count of 2^31 and more: today alone.
      {2'147'483'647u, on(2026, 10, 21)},
      {2'147'483'649u, on(2026, 10, 21)},
      {std::numeric_limits<std::uint32_t>::max(), on(2026, 10, 21)},
  };
  for (const auto& c : cases) EXPECT_EQ(window_start(c.days), c.first) << c.days;
}

TEST_F(Calendar, takes_today_from_the_zone_in_force_now) {
  struct Case {
    const char* zone;
    std::int64_t now;
    Day today;
  };
  // The two instants for Kathmandu lie on either side of its midnight: 18:15 UTC plus 5:45 is
  // exactly 00:00 on the 22nd, and a minute earlier it is still 23:59 on the 21st.
  const Case cases[] = {
      {"UTC", utc_ms(2026, 10, 21, 23h + 59min), on(2026, 10, 21)},
      // 23:30 UTC is already tomorrow in Berlin (+02) and Kathmandu (+05:45)…
      {"Europe/Berlin", utc_ms(2026, 10, 21, 23h + 30min), on(2026, 10, 22)},
      {"Asia/Kathmandu", utc_ms(2026, 10, 21, 18h + 15min), on(2026, 10, 22)},
      {"Asia/Kathmandu", utc_ms(2026, 10, 21, 18h + 14min), on(2026, 10, 21)},
      // …and 01:00 UTC still yesterday in St John's (-02:30 in October).
      {"America/St_Johns", utc_ms(2026, 10, 22, 1h), on(2026, 10, 21)},
  };
  for (const auto& c : cases) {
    at(c.zone, c.now);
    EXPECT_EQ(local_today(), c.today) << c.zone;
    // A window of one day must start on the same today.
    EXPECT_EQ(window_start(1), c.today) << c.zone;
  }
}

TEST_F(Calendar, gives_the_offset_in_whole_minutes_east) {
  struct Case {
    const char* zone;
    std::int64_t now;
    std::int32_t minutes;
  };
  // Berlin and St John's appear in both winter and summer, so the offset has to come from the
  // instant and not from the zone alone. Kathmandu's 5:45 is 345 minutes, and 3:30 west is -210.
  const Case cases[] = {
      {"UTC", utc_ms(2026, 1, 15), 0},
      {"Europe/Berlin", utc_ms(2026, 7, 1), 120},
      {"Europe/Berlin", utc_ms(2026, 1, 15), 60},
      {"Asia/Kathmandu", utc_ms(2026, 1, 15), 345},
      {"America/St_Johns", utc_ms(2026, 1, 15), -210},
      {"America/St_Johns", utc_ms(2026, 7, 1), -150},
  };
  for (const auto& c : cases) {
    at(c.zone, c.now);
    EXPECT_EQ(utc_offset_minutes(), c.minutes) << c.zone;
  }
}

TEST_F(Calendar, sends_local_midnights_never_below_zero) {
  struct Case {
    const char* zone;
    Day day;
    std::int64_t since;
  };
  // Berlin's midnight on 1 January 1970 is 23:00 UTC the day before, or -3,600,000 ms, which is
  // raised to 0. Santiago's clocks reach 01:00 at 04:00 UTC, the first instant of that local day.
  const Case cases[] = {
      {"UTC", on(2026, 9, 22), utc_ms(2026, 9, 22)},
      {"Europe/Berlin", on(2026, 9, 22), utc_ms(2026, 9, 21, 22h)},
      {"Asia/Kathmandu", on(2026, 9, 22), utc_ms(2026, 9, 21, 18h + 15min)},
      {"America/St_Johns", on(2026, 1, 10), utc_ms(2026, 1, 10, 3h + 30min)},
      // A midnight inside a gap moves on by an hour (Santiago's 00:00 jumps to 01:00, -03).
      {"America/Santiago", on(2024, 9, 8), utc_ms(2024, 9, 8, 4h)},
      // Before 1970, and 1 January 1970 east of UTC: 0.
      {"UTC", on(1969, 12, 31), 0},
      {"Europe/Berlin", on(1970, 1, 1), 0},
      {"UTC", on(1970, 1, 1), 0},
  };
  for (const auto& c : cases) {
    // The time given here has no effect, as since_ms reads only the zone.
    at(c.zone, 0);
    EXPECT_EQ(since_ms(c.day), c.since) << c.zone << " " << day_key(c.day);
  }
}

TEST_F(Calendar, dates_an_instant_by_its_whole_second_in_the_local_zone) {
  struct Case {
    const char* zone;
    std::int64_t ms;
    std::optional<Day> day;
  };
  // Berlin is two hours ahead in June, so 22:30 UTC becomes 00:30 the next day; in December it is
  // one hour ahead and 23:30 is still the same day. The two extreme values are turned away by the
  // range check before any conversion, which could not hold them.
  const Case cases[] = {
      // -1 ms is 23:59:59 on the last day of 1969, wherever the zone puts that second.
      {"UTC", -1, on(1969, 12, 31)},
      {"America/St_Johns", -1, on(1969, 12, 31)},
      {"Asia/Kathmandu", -1, on(1970, 1, 1)},
      {"UTC", 0, on(1970, 1, 1)},
      // Daylight time moves the day: 22:30 UTC on 30 June is 1 July in Berlin, not in winter's 22:30.
      {"Europe/Berlin", utc_ms(2026, 6, 30, 22h + 30min), on(2026, 7, 1)},
      {"Europe/Berlin", utc_ms(2026, 12, 30, 22h + 30min), on(2026, 12, 30)},
      {"UTC", std::numeric_limits<std::int64_t>::max(), std::nullopt},
      {"UTC", std::numeric_limits<std::int64_t>::min(), std::nullopt},
  };
  for (const auto& c : cases) {
    at(c.zone, 0);
    EXPECT_EQ(local_date(c.ms), c.day) << c.zone << " " << c.ms;
  }
}

}  // namespace
}  // namespace quorvel::analytics
