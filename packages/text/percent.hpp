#pragma once
// Percent-encoded text decoded, as names in URLs and the page's file headers carry it.

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::text {

// %XX escapes decoded; a "%" that starts no escape stays as it is, and bytes that are no UTF-8
// afterwards become U+FFFD.
std::string percent_decode(std::string_view text);

// %XX escapes decoded into the bytes they name and a "%" that starts no escape kept, the bytes left
// unchecked: for a caller that judges them itself, as a URL's host and path are judged.
std::string percent_decode_bytes(std::string_view text);

// %XX escapes decoded into the bytes they name, nothing else changed; none when a "%" starts no
// escape. For names that must be read exactly or refused, such as a path's command.
std::optional<std::string> percent_decode_exact(std::string_view text);

}  // namespace quorvel::text
