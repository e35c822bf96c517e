#pragma once
// Reading the server's answers strictly: one JSON value, white space around it and nothing else,
// and no member given twice in any object.

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quorvel::cloud {

std::optional<nlohmann::ordered_json> read_json_strictly(std::string_view text);

}  // namespace quorvel::cloud
