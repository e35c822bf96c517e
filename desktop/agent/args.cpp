/*
 * Builds the argument list and the MCP configuration for one start of the program, as plain
 * strings and without starting anything. chat_args sets the fixed stream-json flags first, then
 * the results of model_args and tool_args, then the configuration, the prompt file, the optional
 * settings and the session. Order within a pair matters: a flag's value is the element right after
 * it. mcp_config() looks up this executable's entry and hands it to the overload that wraps it.
 */
#include "agent/args.hpp"

#include <nlohmann/json.hpp>

#include "integrations/claude_desktop.hpp"
#include "text/utf8.hpp"

namespace quorvel::agent {

std::string mcp_config(const nlohmann::ordered_json& entry) {
  nlohmann::ordered_json servers = nlohmann::ordered_json::object();
  servers[std::string(mcp_server_name)] = entry;
  nlohmann::ordered_json config = nlohmann::ordered_json::object();
  config["mcpServers"] = std::move(servers);
  return config.dump();
}

quorvel::core::Result<std::string> mcp_config() {
  auto entry = claude::server_entry();
  if (!entry) return quorvel::core::fail("could not find the app's executable: " + entry.error().message);
  return mcp_config(*entry);
}

std::string path_text(const std::filesystem::path& path) { return utf8::lossy(path.native()); }

}  // namespace quorvel::agent

namespace quorvel::agent::conversation {

std::vector<std::string> model_args(quorvel::core::settings::Model model, quorvel::core::settings::Effort effort) {
  namespace json = quorvel::core::json;
  return {"--model", std::string(json::to_word(model)), "--effort", std::string(json::to_word(effort))};
}

std::vector<std::string> tool_args(const std::vector<std::filesystem::path>& folders, bool read, bool bash) {
  // The empty string stays an argument of its own, as --tools still needs a value. With read and
  // bash both false and one folder /a the list is --tools, "", --add-dir, /a.
  std::vector<std::string> out{"--tools", bash ? "Read,Grep,Glob,Bash" : read ? "Read,Grep,Glob" : ""};
  for (const auto& folder : folders) {
    out.emplace_back("--add-dir");
    out.push_back(path_text(folder));
  }
  return out;
}

std::vector<std::string> chat_args(const RunInputs& inputs, const std::filesystem::path& prompt_file) {
  std::vector<std::string> out{"--print",   "--input-format", "stream-json", "--output-format", "stream-json",
                               "--verbose", "--include-partial-messages"};
  auto add = [&out](std::vector<std::string> more) {
    for (auto& m : more) out.push_back(std::move(m));
  };
  add(model_args(inputs.model, inputs.effort));
  // Settings being present is what turns Bash on, so the tool list and the --settings pair below
  // follow from the same optional.
  add(tool_args(inputs.folders, inputs.read, inputs.settings.has_value()));
  add({"--strict-mcp-config", "--mcp-config", inputs.mcp_config, "--allowedTools", "mcp__" + std::string(mcp_server_name),
       "--setting-sources", "", "--system-prompt-file", path_text(prompt_file)});
  if (inputs.settings) add({"--settings", *inputs.settings});
  if (inputs.session.kind == RunSession::Kind::fresh)
    add({"--session-id", inputs.session.id});
  else
    add({"--resume", inputs.session.id});
  return out;
}

}  // namespace quorvel::agent::conversation
