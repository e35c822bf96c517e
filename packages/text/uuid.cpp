/*
 * Fills 16 bytes from the kernel, fixes the version and variant bits in two of them, and prints
 * the result as text.
 */
#include "text/uuid.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <system_error>

namespace quorvel::text {

std::string uuid_v4() {
  std::array<unsigned char, 16> b{};
  std::size_t got = 0;
  // getrandom may return fewer bytes than asked or be interrupted by a signal, so each pass
  // resumes at got.
  while (got < b.size()) {
    auto n = ::getrandom(b.data() + got, b.size() - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    got += static_cast<std::size_t>(n);
  }
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  // Six bits stay random: 0xFF becomes 0xBF, so the first digit printed is 8, 9, a or b.
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  char out[37];
  std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return out;
}

}  // namespace quorvel::text
