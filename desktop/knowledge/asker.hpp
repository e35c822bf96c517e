#pragma once
// Who a knowledge operation works for: the member in the window, or the assistant through the MCP
// tools, whose fetches and folders are held to stricter rules.

#include <cstdint>

namespace quorvel::knowledge {

enum class Asker : std::uint8_t { window, assistant };

}  // namespace quorvel::knowledge
