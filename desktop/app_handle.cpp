/*
 * Tells whether a URL may be opened, judging by its scheme alone.
 */
#include "app_handle.hpp"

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

}  // namespace quorvel
