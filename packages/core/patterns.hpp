#pragma once
// Regular expressions that users and the assistant hand in, on RE2: linear time, with the depth of
// groups and the compiled size bounded, and one sentence for a pattern the engine refuses.

#include <cstddef>
#include <memory>
#include <string_view>

#include "core/result.hpp"

namespace re2 {
class RE2;
}

namespace quorvel::core::patterns {

inline constexpr std::size_t size_limit = 10485760;
inline constexpr std::size_t nesting_limit = 250;

enum class Case : bool { insensitive, sensitive };

// "not a valid regular expression: …" with the engine's description of the fault.
Result<std::shared_ptr<const re2::RE2>> compile(std::string_view pattern, Case letters);

// Whether the pattern matches anywhere in the text.
bool finds(const re2::RE2& re, std::string_view text);

}  // namespace quorvel::core::patterns
