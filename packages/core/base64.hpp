#pragma once
// Standard Base64 (the "+" and "/" alphabet, "=" padding, no line breaks), with a strict decoder:
// only the canonical encoding of some bytes is read, so one text never stands for two contents.

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::core::base64 {

std::string encode(std::string_view bytes);

// The bytes, or nothing for a text that is not the canonical encoding of any: a length that is not
// a multiple of 4, a character outside the alphabet, padding that is missing, misplaced or too long,
// or bits left over in the last character.
std::optional<std::string> decode(std::string_view text);

}  // namespace quorvel::core::base64
