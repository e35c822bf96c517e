#pragma once
// What a connecting client learns of the server: name, version, protocol version, capabilities
// and the instructions written for the assistant.

#include <array>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace quorvel::mcp {

// The server's own version of the protocol, the newest it speaks.
inline constexpr std::string_view protocol_version = "2026-07-28";
inline constexpr std::array<std::string_view, 5> supported_versions = {"2024-11-05", "2025-03-26", "2025-06-18",
                                                                       "2025-11-25", "2026-07-28"};

// The client's version when the server speaks it, else the server's own.
std::string_view agree_version(std::string_view asked);

// The instructions: one paragraph of plain ASCII.
std::string_view instructions();

// protocolVersion, capabilities (tools alone), serverInfo and instructions; built anew every call.
nlohmann::ordered_json mcp_get_info(std::string_view app_version, std::string_view agreed = protocol_version);

}  // namespace quorvel::mcp
