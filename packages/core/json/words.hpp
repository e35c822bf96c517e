#pragma once
// Looks at eight bytes of a text at once, for the long runs of plain text answers carry. Each test
// is exact in saying a word holds no such byte; a word it flags is looked at a byte at a time.

#include <cstdint>
#include <cstring>

namespace quorvel::core::json::detail {

inline constexpr std::uint64_t byte_ones = 0x0101010101010101u;
inline constexpr std::uint64_t byte_highs = 0x8080808080808080u;

inline std::uint64_t word_at(const void* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Nonzero when a byte of the word is zero.
constexpr std::uint64_t zero_byte(std::uint64_t w) { return (w - byte_ones) & ~w & byte_highs; }
// Nonzero when a byte of the word is c.
constexpr std::uint64_t byte_of(std::uint64_t w, unsigned char c) { return zero_byte(w ^ (c * byte_ones)); }

// Nonzero when a byte of the word is a quote or a backslash.
constexpr std::uint64_t quote_or_backslash(std::uint64_t w) { return byte_of(w, '"') | byte_of(w, '\\'); }

// Whether every byte of the word is printable ASCII but the quote and the backslash: a byte a JSON
// string holds as it is.
constexpr bool plain_word(std::uint64_t w) {
  const std::uint64_t control = (w - 0x20 * byte_ones) & ~w & byte_highs;  // a byte below 0x20
  return ((w & byte_highs) | control | quote_or_backslash(w)) == 0;
}

}  // namespace quorvel::core::json::detail
