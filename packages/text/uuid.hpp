#pragma once
// Version-4 UUIDs from the system's random source.

#include <string>

namespace quorvel::text {

// 16 random bytes with the version and variant bits of RFC 4122, as 36 characters: lower-case
// hexadecimal digits in groups of 8, 4, 4, 4 and 12 joined by "-".
std::string uuid_v4();

}  // namespace quorvel::text
