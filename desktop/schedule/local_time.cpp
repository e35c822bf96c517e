#include "schedule/local_time.hpp"

#include <exception>
#include <fstream>

#include "core/texts.hpp"

namespace quorvel::schedule {

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::seconds;

// The years whose days the tz database and the millisecond count can both hold.
constexpr int first_year = -32767;
constexpr int last_year = 32767;

bool countable(date::local_days day) {
  const date::year_month_day ymd(day);
  return ymd.ok() && int(ymd.year()) > first_year && int(ymd.year()) < last_year;
}

// The one instant of a wall-clock time, or the earlier of two; none inside a gap.
std::optional<Instant> instant_of(LocalTime time, const date::time_zone& zone) {
  const auto info = zone.get_info(date::floor<seconds>(time));
  if (info.result == date::local_info::nonexistent) return std::nullopt;
  // For a repeated hour the first period is the earlier one.
  return Instant(time.time_since_epoch() - microseconds(info.first.offset));
}

}  // namespace

std::optional<std::string> time_zone_named_in(const std::filesystem::path& settings) {
  const auto usable = [](const std::string& name) { return !name.empty() && name.size() <= 64; };
  std::error_code ec;
  const auto target = std::filesystem::read_symlink(settings / "localtime", ec);
  if (!ec) {
    const auto text = target.string();
    if (auto at = text.find("zoneinfo/"); at != std::string::npos) {
      auto name = text.substr(at + 9);
      if (usable(name)) return name;
    }
  }
  std::ifstream in(settings / "timezone");
  std::string line;
  if (in && std::getline(in, line)) {
    auto name = std::string(core::trim(line));
    if (usable(name)) return name;
  }
  return std::nullopt;
}

std::optional<std::string> system_time_zone() {
  // The library reads the settings afresh at each call: the localtime link below its zoneinfo folder,
  // else the timezone file. A link that leads elsewhere is read as time_zone_named_in reads it.
  try {
    if (auto name = date::current_zone()->name(); !name.empty() && name.size() <= 64) return name;
  } catch (const std::exception&) {
  }
  return time_zone_named_in("/etc");
}

const date::time_zone* local_zone() {
  // Found once: analytics date every item by it, and the settings need not be read for each.
  static const date::time_zone* const zone = []() -> const date::time_zone* {
    try {
      if (const auto name = system_time_zone()) return date::locate_zone(*name);
    } catch (const std::exception&) {
    }
    try {
      return date::locate_zone("UTC");
    } catch (const std::exception&) {
      return nullptr;
    }
  }();
  return zone;
}

std::optional<std::int64_t> local_to_ms(LocalTime time, const date::time_zone* zone) {
  if (!zone || !countable(date::floor<date::days>(time))) return std::nullopt;
  auto instant = instant_of(time, *zone);
  if (!instant) {
    const LocalTime later = time + std::chrono::hours(1);
    if (!countable(date::floor<date::days>(later))) return std::nullopt;
    instant = instant_of(later, *zone);
  }
  if (!instant) return std::nullopt;
  return date::floor<milliseconds>(*instant).time_since_epoch().count();
}

std::optional<std::int64_t> local_to_ms(LocalTime time) { return local_to_ms(time, local_zone()); }

std::optional<std::int64_t> tomorrow_start_ms(Instant now, const date::time_zone* zone) {
  if (!zone) return std::nullopt;
  const auto now_s = date::floor<seconds>(now);
  const date::sys_days today_utc = date::floor<date::days>(now_s);
  if (!countable(date::local_days(today_utc.time_since_epoch()))) return std::nullopt;
  const auto local = zone->to_local(now_s);
  const date::local_days tomorrow = date::floor<date::days>(local) + date::days(1);
  if (!countable(tomorrow)) return std::nullopt;
  return local_to_ms(LocalTime(tomorrow), zone);
}

std::optional<std::int64_t> tomorrow_start_ms() {
  return tomorrow_start_ms(date::floor<microseconds>(std::chrono::system_clock::now()), local_zone());
}

}  // namespace quorvel::schedule
