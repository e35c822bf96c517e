#pragma once
// While this computer's data is not yet in the cloud, tool calls are refused, all but the two that
// the move itself needs the answers of.

#include <optional>
#include <string_view>

namespace quorvel::mcp {

inline constexpr std::string_view moving_refusal =
    "Quorvel is moving this computer's data to the cloud. Open the Quorvel window and let the backup finish first.";

// The refusal for a call of the tool while the gate is set, or none.
inline std::optional<std::string_view> refusal_while_moving(std::string_view tool, bool moving) {
  if (!moving || tool == "get_account" || tool == "check_extension") return std::nullopt;
  return moving_refusal;
}

}  // namespace quorvel::mcp
