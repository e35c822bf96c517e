#include "schedule/local_time.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_home.hpp"

namespace quorvel::schedule {
namespace {

using namespace std::chrono_literals;
using date::local_days;
using date::sys_days;

// Milliseconds since 1970 of a UTC day and time.
std::int64_t utc_ms(sys_days day, std::chrono::milliseconds time = 0ms) {
  return date::floor<std::chrono::milliseconds>(day + time).time_since_epoch().count();
}

const date::time_zone* zone(const char* name) { return date::locate_zone(name); }

TEST(LocalTime, converts_wall_clock_times_taking_the_earlier_of_two_and_moving_past_a_gap) {
  struct Case {
    const char* zone;
    LocalTime time;
    std::optional<std::int64_t> ms;
  };
  using date::year;
  const Case cases[] = {
      // An ordinary time, with its fraction rounded down to the millisecond.
      {"Europe/Paris", local_days{year{2024} / 6 / 1} + 12h + 1500us, utc_ms(sys_days{year{2024} / 6 / 1}, 10h + 1ms)},
      // Midnight that does not exist: 00:00 jumps to 01:00 (-03).
      {"America/Santiago", local_days{year{2024} / 9 / 8}, utc_ms(sys_days{year{2024} / 9 / 8}, 4h)},
      // Midnight that comes twice: the first one, still on daylight time (-04).
      {"America/Havana", local_days{year{2024} / 11 / 3}, utc_ms(sys_days{year{2024} / 11 / 3}, 4h)},
      {"America/Havana", local_days{year{2024} / 11 / 3} + 30min, utc_ms(sys_days{year{2024} / 11 / 3}, 4h + 30min)},
      // Before 1970 counts below zero.
      {"UTC", local_days{year{1969} / 12 / 31}, -86'400'000},
      // Past what can be counted.
      {"UTC", local_days{year{32767} / 1 / 1}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(local_to_ms(c.time, zone(c.zone)), c.ms) << c.zone << " " << c.time.time_since_epoch().count();
  }
  EXPECT_EQ(local_to_ms(local_days{year{2024} / 1 / 1}, nullptr), std::nullopt);
}

TEST(LocalTime, tomorrow_starts_at_the_first_instant_of_the_next_local_day) {
  struct Case {
    const char* zone;
    sys_days day;
    std::chrono::milliseconds at;  // UTC
    std::int64_t until;
  };
  using date::year;
  const Case cases[] = {
      // 23:59:59 in Paris (+02): midnight one second later.
      {"Europe/Paris", sys_days{year{2024} / 6 / 1}, 21h + 59min + 59s, utc_ms(sys_days{year{2024} / 6 / 1}, 22h)},
      // 00:00:01: almost a full day later.
      {"Europe/Paris", sys_days{year{2024} / 6 / 1}, 22h + 1s, utc_ms(sys_days{year{2024} / 6 / 2}, 22h)},
      // The evening before Santiago's clocks jump from 00:00 to 01:00: 01:00 local time.
      {"America/Santiago", sys_days{year{2024} / 9 / 8}, 0h, utc_ms(sys_days{year{2024} / 9 / 8}, 4h)},
      // The evening before Havana's midnight comes twice: the first of the two.
      {"America/Havana", sys_days{year{2024} / 11 / 3}, 0h, utc_ms(sys_days{year{2024} / 11 / 3}, 4h)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tomorrow_start_ms(Instant(c.day + c.at), zone(c.zone)), c.until) << c.zone;
  }
  EXPECT_EQ(tomorrow_start_ms(Instant(sys_days{date::year{32766} / 12 / 31}), zone("UTC")), std::nullopt);
}

TEST(SystemTimeZone, names_the_zone_the_settings_choose_and_the_computer_counts_its_days_in_it) {
  namespace fs = std::filesystem;
  testing::TempHome temp;
  struct Case {
    const char* link;      // where localtime leads, or none
    const char* timezone;  // the timezone file's text, or none
    std::optional<std::string> name;
  };
  const std::string long_name(65, 'A');
  const Case cases[] = {
      {"/usr/share/zoneinfo/Europe/Paris", "America/Havana\n", "Europe/Paris"},
      // A link's own name, not the zone it leads to.
      {"/usr/share/zoneinfo/US/Eastern", nullptr, "US/Eastern"},
      {"../usr/share/zoneinfo/Asia/Kolkata", nullptr, "Asia/Kolkata"},
      // No zoneinfo folder on the way: the timezone file's first line, trimmed.
      {"/etc/elsewhere", "  America/Santiago \nsecond line\n", "America/Santiago"},
      {nullptr, "Asia/Tokyo", "Asia/Tokyo"},
      {"/usr/share/zoneinfo/", "", std::nullopt},
      {nullptr, nullptr, std::nullopt},
      {nullptr, long_name.c_str(), std::nullopt},
  };
  int n = 0;
  for (const auto& c : cases) {
    const auto folder = temp.path() / ("etc" + std::to_string(n++));
    fs::create_directories(folder);
    if (c.link) fs::create_symlink(c.link, folder / "localtime");
    if (c.timezone) std::ofstream(folder / "timezone") << c.timezone;
    EXPECT_EQ(time_zone_named_in(folder), c.name) << folder;
  }

  // The zone the computer's days are counted in is the zone of the name it reports.
  const auto* local = local_zone();
  ASSERT_NE(local, nullptr);
  if (const auto name = system_time_zone()) {
    EXPECT_EQ(local, date::locate_zone(*name)) << *name;
  } else {
    EXPECT_EQ(local, date::locate_zone("UTC"));
  }
}

}  // namespace
}  // namespace quorvel::schedule
