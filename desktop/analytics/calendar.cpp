#include "analytics/calendar.hpp"

#include <charconv>
#include <cstdio>

#include <date/tz.h>

#include "schedule/local_time.hpp"

namespace quorvel::analytics {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The years whose days both the tz database and the millisecond count hold, as the schedule's
// conversion counts them, so that every day here also has a midnight there.
constexpr int first_year = -32767;
constexpr int last_year = 32767;

bool in_range(Day day) {
  const date::year_month_day ymd(day);
  return ymd.ok() && int(ymd.year()) > first_year && int(ymd.year()) < last_year;
}

const date::time_zone* zone() {
  const auto* z = clock().zone;
  return z ? z : schedule::local_zone();
}

std::chrono::system_clock::time_point now() {
  const auto& c = clock();
  return c.now ? c.now() : std::chrono::system_clock::now();
}

// The offset in force at an instant, in seconds east of UTC; 0 without a zone.
seconds offset_at(date::sys_seconds at) {
  const auto* z = zone();
  return z ? z->get_info(at).offset : seconds(0);
}

// Whole digits of a fixed width, nothing else.
std::optional<int> digits(std::string_view text) {
  int value = 0;
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

bool in_calendar(Day day) { return in_range(day); }

Clock& clock() {
  static Clock c;
  return c;
}

std::optional<Day> local_date(std::int64_t ms) {
  // Outside the calendar by more than a day either way, whatever the zone: a day count of that
  // size would not even fit.
  constexpr std::int64_t day_ms = 86'400'000;
  static const std::int64_t lowest =
      date::sys_days(date::year(first_year + 1) / 1 / 1).time_since_epoch().count() * day_ms - day_ms;
  static const std::int64_t highest =
      date::sys_days(date::year(last_year - 1) / 12 / 31).time_since_epoch().count() * day_ms + 2 * day_ms;
  if (ms < lowest || ms >= highest) return std::nullopt;
  // Whole seconds toward negative infinity: -1 ms is the last second of 1969.
  const auto at = date::floor<seconds>(date::sys_time<milliseconds>(milliseconds(ms)));
  const auto local = at + offset_at(at);
  const Day day(date::floor<date::days>(local).time_since_epoch());
  if (!in_range(day)) return std::nullopt;
  return day;
}

Day local_today() {
  const auto at = date::floor<milliseconds>(now());
  if (auto day = local_date(at.time_since_epoch().count())) return *day;
  return Day(date::floor<date::days>(at).time_since_epoch());
}

std::string day_key(Day day) {
  const date::year_month_day ymd(day);
  char out[24];
  const int year = int(ymd.year());
  std::snprintf(out, sizeof out, "%s%04d-%02u-%02u", year < 0 ? "-" : "", year < 0 ? -year : year,
                unsigned(ymd.month()), unsigned(ymd.day()));
  return out;
}

std::optional<Day> parse_day(std::string_view text) {
  bool negative = false;
  if (text.starts_with('-')) {
    negative = true;
    text.remove_prefix(1);
  }
  // The year in four or five digits, then "-MM-DD".
  if (text.size() < 10 || text.size() > 11) return std::nullopt;
  const std::size_t y = text.size() - 6;
  if (text[y] != '-' || text[y + 3] != '-') return std::nullopt;
  const auto year = digits(text.substr(0, y));
  const auto month = digits(text.substr(y + 1, 2));
  const auto dom = digits(text.substr(y + 4, 2));
  if (!year || !month || !dom) return std::nullopt;
  const date::year_month_day ymd{date::year(negative ? -*year : *year), date::month(unsigned(*month)),
                                 date::day(unsigned(*dom))};
  if (!ymd.ok()) return std::nullopt;
  const Day day(ymd);
  if (!in_range(day)) return std::nullopt;
  return day;
}

Day window_start(std::uint32_t days) { return window_start(days, local_today()); }

Day window_start(std::uint32_t days, Day last) {
  const std::uint32_t back = days == 0 ? 0 : days - 1;
  if (back >= 2'147'483'648u) return last;
  // Counted wide: a day count does not hold today minus two thousand million days.
  static const std::int64_t earliest = Day(date::year(first_year + 1) / 1 / 1).time_since_epoch().count();
  const std::int64_t first = std::int64_t(last.time_since_epoch().count()) - back;
  return first < earliest ? last : Day(date::days(int(first)));
}

std::int64_t since_ms(Day day) {
  const auto ms = schedule::local_to_ms(schedule::LocalTime(day), zone());
  return ms && *ms > 0 ? *ms : 0;
}

std::int32_t utc_offset_minutes() {
  const auto at = date::floor<seconds>(now());
  // Integer division drops the fraction toward zero, as the offset is specified.
  return std::int32_t(offset_at(at).count() / 60);
}

Day period_start(PeriodKind kind, Day day) {
  switch (kind) {
    case PeriodKind::day:
      return day;
    case PeriodKind::week:
      return day - (date::weekday(day) - date::Sunday);
    case PeriodKind::month: {
      const date::year_month_day ymd(day);
      return Day(ymd.year() / ymd.month() / 1);
    }
  }
  return day;
}

std::optional<Day> next_period_start(PeriodKind kind, Day start) {
  Day next = start;
  switch (kind) {
    case PeriodKind::day:
      next = start + date::days(1);
      break;
    case PeriodKind::week:
      next = start + date::days(7);
      break;
    case PeriodKind::month: {
      const date::year_month_day ymd(start);
      next = Day((ymd.year() / ymd.month() / 1) + date::months(1));
      break;
    }
  }
  if (!in_range(next)) return std::nullopt;
  return next;
}

}  // namespace quorvel::analytics
