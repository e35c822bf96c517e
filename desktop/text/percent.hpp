#pragma once
// Percent-encoded text decoded, as names in URLs and the page's file headers carry it.

#include <string>
#include <string_view>

namespace quorvel::text {

// %XX escapes decoded; bytes that are no UTF-8 afterwards become U+FFFD.
std::string percent_decode(std::string_view text);

}  // namespace quorvel::text
