#pragma once
// Local wall-clock times as instants: the start of the next local day that a snooze lasts until, and
// the conversion under it, which the scheduler's time slots and the day windows use too. The zone is
// the computer's unless a caller names one (the tests name the zones whose clocks jump at midnight).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <date/tz.h>

namespace quorvel::schedule {

using LocalTime = date::local_time<std::chrono::microseconds>;
using Instant = date::sys_time<std::chrono::microseconds>;

// The IANA name the system's settings in the folder (`/etc`) give its zone, from where its `localtime`
// link leads below a `zoneinfo` folder, else the first line of its `timezone` file; none unless it is
// between 1 and 64 bytes long. A link's own name is kept ("US/Eastern"), as the member chose it.
std::optional<std::string> time_zone_named_in(const std::filesystem::path& settings);

// The system's time zone's name, read afresh, which start-up reports once to the member's settings:
// the tz library's current zone, else what time_zone_named_in reads in /etc.
std::optional<std::string> system_time_zone();

// The computer's zone as the process found it first, the tz database's zone of that name; UTC when
// the system names none it knows.
const date::time_zone* local_zone();

// Milliseconds since 1970 of a wall-clock time in the zone: a time that comes twice takes the earlier
// instant, a time in a gap moves on by an hour and is looked up again; none when it still has no
// instant, or lies outside what can be counted.
std::optional<std::int64_t> local_to_ms(LocalTime time, const date::time_zone* zone);
std::optional<std::int64_t> local_to_ms(LocalTime time);

// 00:00 of the day after `now`'s local day, as local_to_ms reckons it; none past the calendar's end.
std::optional<std::int64_t> tomorrow_start_ms(Instant now, const date::time_zone* zone);
// The same from the system clock in the computer's zone.
std::optional<std::int64_t> tomorrow_start_ms();

}  // namespace quorvel::schedule
