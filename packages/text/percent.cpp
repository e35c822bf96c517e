#include "text/percent.hpp"

#include "text/utf8.hpp"

namespace quorvel::text {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

enum class Stray { kept, refused };

// The escapes' bytes; a "%" that starts no escape is kept, or ends the decoding with none.
std::optional<std::string> decode(std::string_view text, Stray stray) {
  std::string raw;
  raw.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      raw.push_back(text[i]);
    } else if (i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 && hex_digit(text[i + 2]) >= 0) {
      raw.push_back(char(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2])));
      i += 2;
    } else if (stray == Stray::kept) {
      raw.push_back(text[i]);
    } else {
      return std::nullopt;
    }
  }
  return raw;
}

}  // namespace

std::string percent_decode(std::string_view text) { return utf8::lossy(percent_decode_bytes(text)); }

std::string percent_decode_bytes(std::string_view text) { return *decode(text, Stray::kept); }

std::optional<std::string> percent_decode_exact(std::string_view text) { return decode(text, Stray::refused); }

}  // namespace quorvel::text
