/*
 * Builds the sandbox settings for a run as one JSON object, from the scratch folder, the run's
 * readable folders and a fixed list of tool folders. The readable folders are used twice: scripts
 * may read them but not write to them. Only the scratch folder is writable.
 */
#include "skills/sandbox.hpp"

#include <nlohmann/json.hpp>

#include "text/utf8.hpp"

namespace quorvel::skills::sandbox {

namespace {

// Where interpreters and package managers keep what they installed: scripts need to read them.
// Written with "~/" as they stand: Claude Code expands them itself.
constexpr const char* tool_folders[] = {"~/.local", "~/Library/Python", "~/.pyenv", "~/.cache/uv",
                                        "~/.nvm",   "~/.npm",           "~/.volta", "~/.bun",
                                        "~/.deno",  "~/.cargo",         "~/.rustup", "~/.asdf"};

// Bytes that are not UTF-8 are replaced here, because the JSON library's dump throws on them by
// default.
std::string text_of(const std::filesystem::path& path) { return utf8::lossy(path.native()); }

}  // namespace

core::json::Value settings(const std::filesystem::path& scratch, const std::vector<std::filesystem::path>& readable) {
  using core::json::Value;
  Value folders = Value::array();
  for (const auto& folder : readable) folders.push_back(text_of(folder));
  // Copied before scratch is added: folders becomes denyWrite below, and scratch must not be
  // denied there while allowWrite names it.
  Value allow_read = folders;
  allow_read.push_back(text_of(scratch));
  for (auto folder : tool_folders) allow_read.push_back(folder);

  Value network = Value::object();
  network["allowedDomains"] = Value::array();
  network["strictAllowlist"] = true;
  Value filesystem = Value::object();
  filesystem["allowWrite"] = Value::array({text_of(scratch)});
  filesystem["denyWrite"] = folders;
  // The whole home folder is closed to reading; allowRead then opens the listed folders inside it.
  filesystem["denyRead"] = Value::array({"~/"});
  filesystem["allowRead"] = std::move(allow_read);
  Value sandbox = Value::object();
  sandbox["enabled"] = true;
  sandbox["autoAllowBashIfSandboxed"] = true;
  sandbox["allowUnsandboxedCommands"] = false;
  sandbox["failIfUnavailable"] = true;
  sandbox["network"] = std::move(network);
  sandbox["filesystem"] = std::move(filesystem);
  Value out = Value::object();
  out["sandbox"] = std::move(sandbox);
  return out;
}

}  // namespace quorvel::skills::sandbox
