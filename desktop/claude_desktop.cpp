/*
 * Keeps the "quorvel" entry in Claude Desktop's configuration in step with the running executable.
 * refresh_entry leads: it reads the file, compares the entry with server_entry(), and only on a
 * difference passes the result of put_entry to write_config.
 */
#include "claude_desktop.hpp"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "file_system.hpp"
#include "paths.hpp"
#include "process_path.hpp"

namespace quorvel::claude {

quorvel_core::Result<nlohmann::ordered_json> server_entry() {
  QV_TRY(auto exe, process_path::running_executable());
  nlohmann::ordered_json entry;
  // The path is asked for on each call, so an entry written before the executable moved no longer
  // matches.
  entry["command"] = exe.string();
  entry["args"] = nlohmann::ordered_json::array({"--mcp"});
  return entry;
}

}  // namespace quorvel::claude

namespace quorvel::claude_desktop {

quorvel_core::Result<std::filesystem::path> config_path() {
  QV_TRY(auto home, paths::home());
  return home / ".config" / "Claude" / "claude_desktop_config.json";
}

quorvel_core::Result<nlohmann::ordered_json> read_config() {
  QV_TRY(auto path, config_path());
  std::error_code ec;
  // Only a definite absence reads as empty. If exists() itself fails, ec is set and the open below
  // decides.
  if (!std::filesystem::exists(path, ec) && !ec) return nlohmann::ordered_json::object();
  std::ifstream in(path, std::ios::binary);
  if (!in) return quorvel_core::fail(path.string() + " can't be read");
  std::ostringstream text;
  text << in.rdbuf();
  // With exceptions off, bad JSON comes back as a discarded value.
  auto config = nlohmann::ordered_json::parse(text.str(), nullptr, false);
  if (config.is_discarded()) return quorvel_core::fail(path.string() + " is not valid JSON");
  return config;
}

// Works on its own copy, so a refusal leaves the caller's configuration as it was.
quorvel_core::Result<nlohmann::ordered_json> put_entry(nlohmann::ordered_json config, const nlohmann::ordered_json& entry) {
  const char* refusal = "Claude Desktop's config is not laid out as expected, so it was left as it is.";
  if (!config.is_object()) return quorvel_core::fail(refusal);
  if (!config.contains("mcpServers")) config["mcpServers"] = nlohmann::ordered_json::object();
  if (!config["mcpServers"].is_object()) return quorvel_core::fail(refusal);
  config["mcpServers"]["quorvel"] = entry;
  return config;
}

quorvel_core::Result<void> write_config(const nlohmann::ordered_json& config) {
  QV_TRY(auto path, config_path());
  return file_system::replace_file(path, config.dump(2), 0644, ".quorvel");
}

quorvel_core::Result<void> refresh_entry() {
  QV_TRY(auto config, read_config());
  // Here an unexpected layout is a quiet success, because there is no entry to refresh.
  if (!config.is_object()) return {};
  auto servers = config.find("mcpServers");
  if (servers == config.end() || !servers->is_object()) return {};
  auto current = servers->find("quorvel");
  if (current == servers->end()) return {};
  QV_TRY(auto entry, claude::server_entry());
  // An up-to-date entry ends here, which keeps the member's own formatting of the file.
  if (*current == entry) return {};
  // config is moved from, so servers and current must not be used after this.
  QV_TRY(auto updated, put_entry(std::move(config), entry));
  return write_config(updated);
}

}  // namespace quorvel::claude_desktop
