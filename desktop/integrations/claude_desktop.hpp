#pragma once
// Claude Desktop's configuration: the application's entry under "mcpServers", which the user adds,
// updates and removes from the window, and which start-up only brings up to date.

#include <filesystem>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/json/record.hpp"
#include "core/result.hpp"

namespace quorvel::claude {

// {"command": the running executable, "args": ["--mcp"]}
quorvel::core::Result<nlohmann::ordered_json> server_entry();

}  // namespace quorvel::claude

namespace quorvel::claude_desktop {

namespace json = quorvel::core::json;

// Where the application stands with Claude Desktop.
struct DesktopSetup {
  bool installed = false;  // Claude Desktop's settings folder is there
  bool added = false;      // mcpServers holds "quorvel"
  bool current = false;    // and it is the entry this executable would write
  static constexpr auto describe() {
    return json::record<DesktopSetup>("", json::field<&DesktopSetup::installed>("installed"),
                                      json::field<&DesktopSetup::added>("added"),
                                      json::field<&DesktopSetup::current>("current"));
  }
};
QV_JSON(DesktopSetup);

// The text to paste into Claude Desktop's configuration by hand.
struct McpConnection {
  std::string claudeDesktop;
  static constexpr auto describe() {
    return json::record<McpConnection>("", json::field<&McpConnection::claudeDesktop>("claudeDesktop"));
  }
};
QV_JSON(McpConnection);

// HOME/.config/Claude; "could not find the user's settings folder" when HOME is unset.
quorvel::core::Result<std::filesystem::path> config_folder();
// claude_desktop_config.json in that folder.
quorvel::core::Result<std::filesystem::path> config_path();

// A file that is not there reads as an empty object; one that cannot be read, or is not JSON, fails.
quorvel::core::Result<nlohmann::ordered_json> read_config();

// The configuration with the entry under mcpServers as "quorvel", in that member's place or last.
quorvel::core::Result<nlohmann::ordered_json> put_entry(nlohmann::ordered_json config, const nlohmann::ordered_json& entry);

// Indented by two spaces and ended by a line break, through "claude_desktop_config.json.quorvel"
// renamed over the file, which keeps its mode. The folder is never created, nor written through a
// link paths::refuse_foreign_way refuses: Claude Desktop starts the programs the file names.
quorvel::core::Result<void> write_config(const nlohmann::ordered_json& config);

// Equal kinds and values; numbers of different sorts (1 and 1.0) differ; objects in any order.
bool same_json(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b);

quorvel::core::Result<DesktopSetup> status();
quorvel::core::Result<DesktopSetup> add();
quorvel::core::Result<DesktopSetup> remove();
quorvel::core::Result<McpConnection> connection();

// Rewrites an existing "quorvel" entry that differs from the one this executable would write; never
// adds one.
quorvel::core::Result<void> refresh_entry();

}  // namespace quorvel::claude_desktop
