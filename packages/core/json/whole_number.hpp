#pragma once
// Whether a JSON whole number, as the reader holds it, fits an integer field's type.

#include <cstdint>
#include <limits>
#include <type_traits>

namespace quorvel::core::json::detail {

template <class T>
constexpr bool fits(std::uint64_t v) {
  return v <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
}

template <class T>
constexpr bool fits(std::int64_t v) {
  if constexpr (std::is_signed_v<T>)
    return v >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
           v <= static_cast<std::int64_t>(std::numeric_limits<T>::max());
  else
    return v >= 0 && static_cast<std::uint64_t>(v) <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
}

}  // namespace quorvel::core::json::detail
