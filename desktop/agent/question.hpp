#pragma once
// One question put to the engine: a fresh run in print mode with no MCP server, no setting sources
// and no kept session, a private system prompt file, the answer's JSON Schema, and the answer taken
// from the structured output of its last "result" line. The proposal writer and the reading order
// both ask this way; nothing of a run is kept after it.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "agent/run.hpp"
#include "core/chats.hpp"
#include "core/settings.hpp"

namespace quorvel::agent::question {

// The longest single argument the system passes to a program (MAX_ARG_STRLEN), its final NUL included.
inline constexpr std::size_t largest_argument = 131072;

// A question's three limits: 5 minutes quiet, 15 waiting on a tool, 15 in all. Tests shorten them here.
RunLimits& limits();

// What one run is given; borrowed for the run.
struct Question {
  std::string system;                        // the system prompt, written to the prompt file
  std::string prompt;                        // the input line's text
  std::vector<core::chats::Image> images;    // one image block each, after the text
  nlohmann::ordered_json schema;             // what the answer must match, after "--json-schema"
  std::filesystem::path folder;              // the program's working folder
  std::vector<std::filesystem::path> folders;  // one "--add-dir" each, in order
  bool tools = false;                        // "Read,Grep,Glob", else no tools at all
  core::settings::Model model = core::settings::default_model;
  core::settings::Effort effort = core::settings::default_effort;
  RunLimits limits;
  // Told of every output line once it is read; the reading order follows its reads through it.
  std::function<void(const nlohmann::ordered_json& message)> on_message;
};

// What a run ends with: every output line in order, and the answer or the run's error.
struct Asked {
  std::vector<nlohmann::ordered_json> messages;
  Ran<nlohmann::ordered_json> answer;
};

// The program's arguments for the question, after its own path, in their fixed order.
std::vector<std::string> arguments(const Question& question, const std::filesystem::path& prompt_file);

// One output line as JSON; a line that is not JSON is kept as a JSON string holding it.
nlohmann::ordered_json read_line(std::string_view line);

// The structured output of the last "result" message, or why there is none.
Ran<nlohmann::ordered_json> answer(const std::vector<nlohmann::ordered_json>& messages);

// Runs the question once. Dropping the operation before it ends stops the program; the prompt file
// is removed however the run ends.
awaitable<Asked> ask(const Question& question);

}  // namespace quorvel::agent::question
