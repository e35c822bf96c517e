#pragma once
// A fixed text as a template argument: a command's name, a tool's answering sentence, an endpoint's
// path and body keys.

#include <cstddef>
#include <string_view>

namespace quorvel::core {

template <std::size_t N>
struct FixedText {
  char text[N]{};
  constexpr FixedText(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

}  // namespace quorvel::core
