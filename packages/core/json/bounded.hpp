#pragma once
// The strict reader with a bound on what the value it builds may take.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/json/codec.hpp"

namespace quorvel::core::json {

// As parse_strict, but a text whose value would take more than about `most_built` bytes to hold is
// refused as soon as it gets there, with a reason of its own: a text of many small values takes many
// times its own size as a value. `built`, when given, is told what the value was counted to take.
Result<Value> parse_strict_within(std::string_view text, std::size_t most_built, std::size_t* built = nullptr);

// Its reason: "the value would take more than 256 MiB to hold".
std::string too_large_a_value(std::size_t most_built);

}  // namespace quorvel::core::json
