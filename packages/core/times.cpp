/*
 * Converts between date-time text and milliseconds since 1970. Parsing moves one index from left
 * to right through small readers that advance it only on success, and the first mismatch ends it
 * with none. Ranges are checked once the whole text has been consumed, and only then is the
 * instant computed.
 */
#include "core/times.hpp"

#include <chrono>

#include <date/date.h>

namespace quorvel::core {

namespace {

// Reads n digits at i, moving i past them.
bool digits(std::string_view s, std::size_t& i, std::size_t n, int& out) {
  // On failure i stays where it was, but out may already hold a partial number, so callers use it
  // only after success.
  if (i + n > s.size()) return false;
  out = 0;
  for (std::size_t k = 0; k < n; ++k) {
    char c = s[i + k];
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  i += n;
  return true;
}

bool take(std::string_view s, std::size_t& i, char c) {
  if (i >= s.size() || s[i] != c) return false;
  ++i;
  return true;
}

}  // namespace

std::optional<std::int64_t> iso_to_ms(std::string_view s) {
  std::size_t i = 0;
  int year, month, day, hour, minute, second;
  if (!digits(s, i, 4, year) || !take(s, i, '-') || !digits(s, i, 2, month) || !take(s, i, '-') ||
      !digits(s, i, 2, day))
    return std::nullopt;
  if (i >= s.size() || (s[i] != 'T' && s[i] != 't' && s[i] != ' ')) return std::nullopt;
  ++i;
  if (!digits(s, i, 2, hour) || !take(s, i, ':') || !digits(s, i, 2, minute) || !take(s, i, ':') ||
      !digits(s, i, 2, second))
    return std::nullopt;
  int millis = 0;
  if (take(s, i, '.')) {
    std::size_t first = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      // Digits after the third are consumed but not counted, so a long fraction can't overflow
      // millis.
      if (i - first < 3) millis = millis * 10 + (s[i] - '0');
      ++i;
    }
    if (i == first) return std::nullopt;
    // Scales short fractions up to milliseconds: ".5" reads as 5 and is multiplied by ten twice,
    // giving 500.
    for (std::size_t n = i - first; n < 3; ++n) millis *= 10;
  }
  int offset_minutes = 0;
  if (i < s.size() && (s[i] == 'Z' || s[i] == 'z')) {
    ++i;
  } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    int sign = s[i] == '-' ? -1 : 1;
    ++i;
    int oh, om;
    if (!digits(s, i, 2, oh) || !take(s, i, ':') || !digits(s, i, 2, om) || oh > 23 || om > 59) return std::nullopt;
    // The sign covers hours and minutes together, so -04:30 is -270 minutes.
    offset_minutes = sign * (oh * 60 + om);
  } else {
    return std::nullopt;
  }
  // Anything left over, even one trailing space, refuses the text.
  if (i != s.size()) return std::nullopt;
  const date::year_month_day calendar{date::year(year), date::month(unsigned(month)), date::day(unsigned(day))};
  if (!calendar.ok() || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  using namespace std::chrono;
  // A leap second counts as the second after :59.
  const auto at = date::sys_days(calendar) + hours(hour) + minutes(minute - offset_minutes) + seconds(second) +
                  milliseconds(millis);
  return duration_cast<milliseconds>(at.time_since_epoch()).count();
}

std::string ms_to_utc_text(std::int64_t ms) {
  const date::sys_time<std::chrono::milliseconds> at{std::chrono::milliseconds(ms)};
  return date::format("%FT%TZ", at);
}

}  // namespace quorvel::core
