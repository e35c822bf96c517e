#pragma once
// Times written in ISO 8601, as the assistant gives them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::core {

// Milliseconds since 1970 of a whole RFC 3339 date-time with its offset; the fraction of a second
// is truncated. None for anything else, a date that does not exist included.
std::optional<std::int64_t> iso_to_ms(std::string_view text);

// Milliseconds since 1970 as an RFC 3339 time in UTC with three decimals of seconds and "Z".
std::string ms_to_utc_text(std::int64_t ms);

}  // namespace quorvel::core
