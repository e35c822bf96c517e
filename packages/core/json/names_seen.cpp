/*
 * Hashes a text to 64 bits, eight bytes at a time, under a key that stays fixed while the process
 * runs. The key seeds a four-word state, each message word is mixed in by one round, and three
 * more rounds close it. A hash is thus comparable only within one process and must not be stored
 * or sent.
 */
#include "core/json/names_seen.hpp"

#include <bit>
#include <chrono>
#include <cstring>
#include <random>

namespace quorvel::core::json::detail {

namespace {

struct Key {
  std::uint64_t k0;
  std::uint64_t k1;
};

Key drawn_key() {
  std::uint64_t words[2] = {};
  try {
    std::random_device device;
    for (auto& w : words) w = (std::uint64_t(device()) << 32) ^ device();
  } catch (...) {
    // No source of randomness: the clock, which a sender cannot read, is still no fixed key.
    words[0] = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    words[1] = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  }
  return {words[0], words[1]};
}

// Drawn at the first call; the static's initialization is thread-safe, so concurrent first callers
// get one key.
const Key& key() {
  static const Key drawn = drawn_key();
  return drawn;
}

struct State {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }
  void take(std::uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

// Takes n up to 8; missing bytes stay zero, and the shifts give the same word on any byte order.
std::uint64_t little_endian_word(const char* at, std::size_t n) {
  unsigned char bytes[8] = {};
  std::memcpy(bytes, at, n);
  std::uint64_t w = 0;
  for (std::size_t i = 0; i < 8; ++i) w |= std::uint64_t(bytes[i]) << (8 * i);
  return w;
}

}  // namespace

std::uint64_t keyed_hash(std::string_view text) {
  const Key& k = key();
  State s{k.k0 ^ 0x736f6d6570736575ULL, k.k1 ^ 0x646f72616e646f6dULL, k.k0 ^ 0x6c7967656e657261ULL,
          k.k1 ^ 0x7465646279746573ULL};
  const std::size_t whole = text.size() / 8 * 8;
  for (std::size_t i = 0; i < whole; i += 8) s.take(little_endian_word(text.data() + i, 8));
  // The last word holds the 0 to 7 bytes left and the length's low byte on top: "a" and "a\0" have
  // equal padded bytes but differ by lengths 1 and 2.
  s.take(little_endian_word(text.data() + whole, text.size() - whole) | (std::uint64_t(text.size()) << 56));
  s.v2 ^= 0xff;
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace quorvel::core::json::detail
