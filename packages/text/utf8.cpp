/*
 * Decodes UTF-8 one character at a time; is_valid and lossy both walk a text by the length that
 * decode returns. That length is at least 1 even for bad input, so the walk always moves on. The
 * caller must pass a position inside the text.
 */
#include "text/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace quorvel::utf8 {

Decoded decode(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t extra;
  char32_t c;
  // The second byte's range depends on the lead, which is what excludes overlong forms, surrogates
  // and values past U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  // C0 and C1 are left out as leads, since they could only encode values below 0x80.
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {0, 1, false};
  }
  // On failure the length covers just the bytes accepted so far, so E2 82 41 gives one U+FFFD and
  // then "A". A sound E2 82 AC builds 2, 0x82, then 0x20AC.
  for (std::size_t i = 1; i <= extra; ++i) {
    if (at + i >= text.size()) return {0, i, false};
    unsigned char next = byte(at + i);
    if (next < low || next > high) return {0, i, false};
    // Only the second byte has a narrowed range; later ones take any continuation byte.
    low = 0x80, high = 0xBF;
    c = (c << 6) | (next & 0x3F);
  }
  return {c, extra + 1, true};
}

bool is_valid(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    // Answers run to megabytes of ASCII: eight bytes at a time while none has its high bit.
    std::uint64_t word;
    // The copy lets the word start at any address, and the mask tests the top bit of all eight
    // bytes at once.
    if (text.size() - at >= 8 && (std::memcpy(&word, text.data() + at, 8), (word & 0x8080808080808080u) == 0)) {
      at += 8;
      continue;
    }
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    auto d = decode(text, at);
    if (!d.valid) return false;
    at += d.length;
  }
  return true;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string lossy(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    auto d = decode(text, at);
    if (d.valid)
      out.append(text.substr(at, d.length));
    else
      out.append("\xEF\xBF\xBD");
    at += d.length;
  }
  return out;
}

}  // namespace quorvel::utf8
