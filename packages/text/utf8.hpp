#pragma once
// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel::utf8 {

struct Decoded {
  char32_t code_point = 0;
  std::size_t length = 0;  // bytes taken; for an invalid sequence, its longest well-formed start (at least 1)
  bool valid = false;
};

// Decodes the character that starts at text[at]; at must be before the end.
Decoded decode(std::string_view text, std::size_t at);

bool is_valid(std::string_view text);

// Unicode's White_Space property.
bool is_white_space(char32_t c);

// The text with each invalid sequence replaced by U+FFFD.
std::string lossy(std::string_view text);

}  // namespace quorvel::utf8
