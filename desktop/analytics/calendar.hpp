#pragma once
// The reporting calendar: the member's local days, Sunday-to-Saturday weeks and calendar months in
// the computer's zone, the day keys the server and the reports write, and the `since` and `offset`
// that a report's request carries. Every report reads its days here, so that they all agree.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <date/date.h>

namespace date {
class time_zone;
}

namespace quorvel::analytics {

// A date of the proleptic Gregorian calendar, without time of day or zone.
using Day = date::local_days;

enum class PeriodKind { day, week, month };

// Where "now" and the zone come from: one place that tests set in-process (never TZ). Without a
// clock, the system's; without a zone, the computer's.
struct Clock {
  std::function<std::chrono::system_clock::time_point()> now;
  const date::time_zone* zone = nullptr;
};
Clock& clock();

// Whether a day lies within the calendar's range: years -32766 to 32766, the days that also have a
// local midnight.
bool in_calendar(Day day);

// Today's local date, from one reading of the clock.
Day local_today();
// The local date that holds an instant (milliseconds since 1970); none outside the calendar's range.
std::optional<Day> local_date(std::int64_t ms);

// "%Y-%m-%d", the year in at least four digits: "2026-03-05".
std::string day_key(Day day);
// The day a day key names; none for a day that does not exist or text that is no date.
std::optional<Day> parse_day(std::string_view text);

// The first day of the window of `days` local days that ends on `last` (today when not given); 0 and
// 1 both mean that day alone, and a window reaching past the calendar's start that day too.
Day window_start(std::uint32_t days);
Day window_start(std::uint32_t days, Day last);
// The day's local midnight in milliseconds since 1970, never negative (0 when it has none).
std::int64_t since_ms(Day day);
// The local offset from UTC now, in whole minutes east, the fraction dropped toward zero.
std::int32_t utc_offset_minutes();

// The first day of the period of that kind holding the day: itself, its week's Sunday, its month's 1st.
Day period_start(PeriodKind kind, Day day);
// The start of the period after the one starting on `start`; none past the calendar's range.
std::optional<Day> next_period_start(PeriodKind kind, Day start);

}  // namespace quorvel::analytics
