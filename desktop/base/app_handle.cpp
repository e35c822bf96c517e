/*
 * Plain text helpers for the shell: one checks a link by its scheme, the other rewrites a file
 * name pattern.
 */
#include "base/app_handle.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace quorvel {

bool opener_allows(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(url.substr(0, colon));
  std::ranges::transform(scheme, scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  constexpr std::array<std::string_view, 4> allowed{"http", "https", "mailto", "tel"};
  return std::ranges::find(allowed, scheme) != allowed.end();
}

std::string case_blind_pattern(std::string_view pattern) {
  std::string out;
  for (const char c : pattern) {
    const auto lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Digits, dots and stars have no second case. Bytes from 0x80 are parts of longer UTF-8
    // characters, which brackets would split.
    if (lower == upper || static_cast<unsigned char>(c) >= 0x80) {
      out.push_back(c);
    } else {
      out += {'[', lower, upper, ']'};
    }
  }
  return out;
}

}  // namespace quorvel
