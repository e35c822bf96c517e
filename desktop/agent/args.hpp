#pragma once
// What one chat run is given, and the program's arguments made of it, in their fixed order; the
// model and tool arguments are shared with the other callers of the program.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/chats.hpp"
#include "core/result.hpp"
#include "core/settings.hpp"

namespace quorvel::agent {

// The engine's session: one it is to start under this id, or one it holds already.
struct RunSession {
  enum class Kind : std::uint8_t { fresh, resume };
  Kind kind = Kind::fresh;
  std::string id;

  static RunSession started(std::string id) { return {Kind::fresh, std::move(id)}; }
  static RunSession resumed(std::string id) { return {Kind::resume, std::move(id)}; }
  friend bool operator==(const RunSession&, const RunSession&) = default;
};

// What the assistant's turn hands to one chat run; the run only reads it.
struct RunInputs {
  RunSession session;
  std::filesystem::path folder;                // the program's working folder
  std::vector<std::filesystem::path> folders;  // one "--add-dir" each, in order
  bool read = false;                           // lets the program use its reading tools
  std::string system_prompt;                   // written to the prompt file
  std::string prompt;                          // the member's message, the input line's text
  std::vector<quorvel::core::chats::Image> images;
  std::string mcp_config;                      // JSON, after "--mcp-config"
  std::optional<std::string> settings;         // JSON, after "--settings"; it also allows Bash
  quorvel::core::settings::Model model = quorvel::core::settings::default_model;
  quorvel::core::settings::Effort effort = quorvel::core::settings::default_effort;
};

// The MCP server's name in the program's configuration and in the tool names it reports.
inline constexpr std::string_view mcp_server_name = "quorvel";

// {"mcpServers":{"quorvel":entry}}, compact, keys in this order.
std::string mcp_config(const nlohmann::ordered_json& entry);
// The same for this executable's server entry; "could not find the app's executable: {error}".
quorvel::core::Result<std::string> mcp_config();

// A path as the program is given it: its text, bytes that are not UTF-8 as U+FFFD.
std::string path_text(const std::filesystem::path& path);

}  // namespace quorvel::agent

namespace quorvel::agent::conversation {

// "--model" <model's word> "--effort" <effort's word>.
std::vector<std::string> model_args(quorvel::core::settings::Model model, quorvel::core::settings::Effort effort);

// "--tools" with "Read,Grep,Glob,Bash" for bash (whatever read says), "Read,Grep,Glob" for read, else
// an empty argument (no built-in tools); then "--add-dir" <folder> for each folder in order.
std::vector<std::string> tool_args(const std::vector<std::filesystem::path>& folders, bool read, bool bash);

// The chat run's whole argument list, after the program's own path.
std::vector<std::string> chat_args(const RunInputs& inputs, const std::filesystem::path& prompt_file);

}  // namespace quorvel::agent::conversation
