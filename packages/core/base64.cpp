/*
 * Converts between raw bytes and Base64 text through one alphabet and a reverse table built from
 * it at compile time. encode packs three bytes into a 24-bit number and cuts it into four 6-bit
 * indexes; decode runs the same path backwards. Both treat the last group apart, since only it may
 * carry padding.
 */
#include "core/base64.hpp"

#include <array>
#include <cstdint>

namespace quorvel::core::base64 {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps a character's byte value to its 6-bit number, or -1 outside the alphabet. "=" is also -1,
// so misplaced padding fails the same look-up as any foreign character.
constexpr std::array<std::int8_t, 256> values = [] {
  std::array<std::int8_t, 256> table{};
  table.fill(-1);
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}();

}  // namespace

std::string encode(std::string_view bytes) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t at = 0;
  // Goes through unsigned char first, or a byte from 0x80 up could sign-extend and spoil the
  // neighbouring bits of v.
  auto byte = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
  for (; at + 3 <= bytes.size(); at += 3) {
    const unsigned v = (byte(at) << 16) | (byte(at + 1) << 8) | byte(at + 2);
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    out += alphabet[v & 63];
  }
  const std::size_t rest = bytes.size() - at;
  if (rest) {
    // One byte left, "f" (0x66), gives v = 0x660000, indexes 25 and 32, and so "Zg==".
    unsigned v = byte(at) << 16;
    if (rest == 2) v |= byte(at + 1) << 8;
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += rest == 2 ? alphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  // Reading the second-last character is in range, because a non-empty text has at least 4
  // characters here.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    // Only the last group gives up digits to padding; an "=" in an earlier group is looked up and
    // refused.
    const bool last = at + 4 == text.size();
    const std::size_t digits = last ? 4 - padding : 4;
    unsigned v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      unsigned d = 0;
      if (i < digits) {
        const auto found = values[static_cast<unsigned char>(text[at + i])];
        if (found < 0) return std::nullopt;
        d = static_cast<unsigned>(found);
      }
      v = (v << 6) | d;
    }
    out += static_cast<char>((v >> 16) & 0xFF);
    if (digits > 2) out += static_cast<char>((v >> 8) & 0xFF);
    if (digits > 3) out += static_cast<char>(v & 0xFF);
    // The bits past the last whole byte must be zero, or two texts would decode alike.
    if (digits == 2 && (v & 0xFFFF) != 0) return std::nullopt;
    // "Zm9=" ends in 9, number 61 (binary 111101), whose low bits 01 leave v & 0xFF at 64, so it
    // is refused.
    if (digits == 3 && (v & 0xFF) != 0) return std::nullopt;
  }
  return out;
}

}  // namespace quorvel::core::base64
