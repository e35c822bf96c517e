#pragma once
// Reading the server's answers strictly: one JSON value, white space around it and nothing else,
// and no member given twice in any object.

#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quorvel::cloud {

std::optional<nlohmann::ordered_json> read_json_strictly(std::string_view text);

// An API answer starts with a nesting budget of 128, and the array or object that would use up the
// last of it is refused: at most 127 nest in each other. The recursive records (a thread of
// comments) are read from values that deep.
inline constexpr std::size_t answer_nesting_budget = 128;
std::optional<nlohmann::ordered_json> read_answer_strictly(std::string_view text);

}  // namespace quorvel::cloud
