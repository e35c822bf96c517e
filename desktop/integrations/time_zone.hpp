#pragma once
// The one-time report of the system's time zone to the member's settings, once per start.

#include <memory>
#include <optional>
#include <string>

namespace quorvel {

class AppState;

// The system time zone's IANA name (from /etc/localtime, else /etc/timezone), when it is between 1
// and 64 bytes long.
std::optional<std::string> system_time_zone();

// Starts the report and lets it run on: with a usable name and an organisation-scoped session it
// sends {"timeZone": name} as a change of the member's settings; the answer, or the error, is dropped.
void report_time_zone(std::shared_ptr<AppState> state);

}  // namespace quorvel
