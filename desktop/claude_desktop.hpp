#pragma once
// Claude Desktop's configuration, as far as start-up touches it: an existing, outdated "quorvel"
// entry is brought up to date; one that is absent is never added here.

#include <filesystem>

#include <nlohmann/json_fwd.hpp>

#include "core/result.hpp"

namespace quorvel::claude {

// {"command": the running executable, "args": ["--mcp"]}
quorvel_core::Result<nlohmann::ordered_json> server_entry();

}  // namespace quorvel::claude

namespace quorvel::claude_desktop {

// HOME/.config/Claude/claude_desktop_config.json
quorvel_core::Result<std::filesystem::path> config_path();

// A missing file reads as an empty object; an unreadable or invalid one is an error.
quorvel_core::Result<nlohmann::ordered_json> read_config();

// The configuration with the entry under mcpServers as "quorvel".
quorvel_core::Result<nlohmann::ordered_json> put_entry(nlohmann::ordered_json config, const nlohmann::ordered_json& entry);

// Indented by two spaces, through "claude_desktop_config.json.quorvel" renamed over the file.
quorvel_core::Result<void> write_config(const nlohmann::ordered_json& config);

// Rewrites an existing "quorvel" entry that differs from the one this executable would write.
quorvel_core::Result<void> refresh_entry();

}  // namespace quorvel::claude_desktop
