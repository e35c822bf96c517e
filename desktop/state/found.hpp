#pragma once
// A read that the server answered not found, turned into the use-case's own short sentence.

#include <optional>
#include <utility>

#include "core/result.hpp"

namespace quorvel::state {

template <class T>
quorvel::core::Result<T> found(std::optional<T> value, const char* missing) {
  if (!value) return quorvel::core::fail(missing);
  return std::move(*value);
}

}  // namespace quorvel::state
