#pragma once
// The system's time zone, which start-up reports once to the member's settings.

#include <optional>
#include <string>

namespace quorvel {

// The system time zone's IANA name (from /etc/localtime, else /etc/timezone), when it is between 1
// and 64 bytes long.
std::optional<std::string> system_time_zone();

}  // namespace quorvel
