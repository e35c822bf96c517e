/*
 * Checks the parser against one reference instant written in many ways, and against near misses
 * that must give none. Each row prints its text on failure, so a broken rule can be told from the
 * message.
 */
#include "core/times.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace {

using quorvel::core::iso_to_ms;

TEST(IsoTimes, read_whole_rfc3339_date_times_to_milliseconds) {
  constexpr std::int64_t oct_25_21h = 1792962000000;  // 2026-10-25T21:00:00Z
  struct Row {
    const char* text;
    std::optional<std::int64_t> ms;
  };
  // The rows cover offsets on both sides of UTC, the separators and letter cases accepted, and
  // fractions. "-00:01" shows that the sign counts even when the hours are zero: 20:59 plus one
  // minute is 21:00.
  for (auto [text, ms] : {
           Row{"2026-10-26T00:00:00+03:00", oct_25_21h},
           Row{"2026-10-25T21:00:00Z", oct_25_21h},
           Row{"2026-10-25t21:00:00z", oct_25_21h},
           Row{"2026-10-25 21:00:00Z", oct_25_21h},
           Row{"2026-10-25T16:30:00-04:30", oct_25_21h},
           Row{"2026-10-25T21:00:00.0009Z", oct_25_21h},
           Row{"2026-10-25T21:00:00.123456789Z", oct_25_21h + 123},
           Row{"2026-10-25T21:00:00.5Z", oct_25_21h + 500},
           Row{"1970-01-01T00:00:00Z", 0},
           Row{"1969-12-31T23:59:59.999Z", -1},
           Row{"2024-02-29T00:00:00Z", 1709164800000},
           Row{"2016-12-31T23:59:60Z", 1483228800000},
           Row{"2026-10-25T20:59:00-00:01", oct_25_21h},
           Row{"2026-10-25T21:00:00+23:59", oct_25_21h - (23 * 60 + 59) * 60000},
       })
    EXPECT_EQ(iso_to_ms(text), ms) << text;
}

// Most rows are one change away from a valid text, so each tests a single rule: a field out of
// range, a missing part, a wrong separator, or extra characters at either end.
TEST(IsoTimes, refuse_what_is_not_one_date_time_that_exists) {
  for (const char* text : {
           "2026-10-25T21:00:00",        // no offset
           "2026-10-25",                  // a date alone
           "2026-02-30T00:00:00Z",        // no such day
           "2025-02-29T00:00:00Z",
           "2026-13-01T00:00:00Z",
           "2026-00-10T00:00:00Z",
           "2026-10-00T00:00:00Z",
           "2026-10-25T24:00:00Z",
           "2026-10-25T21:60:00Z",
           "2026-10-25T21:00:61Z",
           "2026-10-25T21:00:00+24:00",  // a day or more of offset
           "2026-10-25T21:00:00+03:60",
           "2026-10-25T21:00:00+0300",
           "2026-10-25T21:00:00.Z",
           "2026-10-25T21:00Z",
           "2026-10-25X21:00:00Z",
           " 2026-10-25T21:00:00Z",
           "2026-10-25T21:00:00Z ",
           "26-10-25T21:00:00Z",
           "",
       })
    EXPECT_EQ(iso_to_ms(text), std::nullopt) << text;
}

}  // namespace
