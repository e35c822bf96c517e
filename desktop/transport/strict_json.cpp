#include "transport/strict_json.hpp"

#include "core/json/codec.hpp"

namespace quorvel::cloud {

std::optional<nlohmann::ordered_json> read_json_strictly(std::string_view text) {
  auto value = quorvel::core::json::parse_strict(text);
  if (!value.ok()) return std::nullopt;
  return std::move(value).value();
}

std::optional<nlohmann::ordered_json> read_answer_strictly(std::string_view text) {
  auto value = quorvel::core::json::parse_strict(text, answer_nesting_budget - 1);
  if (!value.ok()) return std::nullopt;
  return std::move(value).value();
}

}  // namespace quorvel::cloud
