#pragma once
// The computer's clock and zone as the local days read them, set for one test and put back after it.

#include <chrono>
#include <cstdint>

#include <date/tz.h>

#include "analytics/calendar.hpp"

namespace quorvel::testing {

class LocalClockAt {
 public:
  // `ms` since 1970, in the tz database's zone of that name.
  LocalClockAt(const char* zone, std::int64_t ms) : saved_(analytics::clock()) {
    analytics::clock().zone = date::locate_zone(zone);
    analytics::clock().now = [ms] { return std::chrono::system_clock::time_point(std::chrono::milliseconds(ms)); };
  }
  ~LocalClockAt() { analytics::clock() = saved_; }
  LocalClockAt(const LocalClockAt&) = delete;
  LocalClockAt& operator=(const LocalClockAt&) = delete;

 private:
  analytics::Clock saved_;
};

}  // namespace quorvel::testing
