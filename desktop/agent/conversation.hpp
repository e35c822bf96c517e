#pragma once
// The chat run's conversation with the engine: the one stream-json line written to it, the events
// read from each line it writes back, and the run itself, which records the agent's tool calls as
// tool messages in the chat while it works and answers the agent's answer, a compaction's summary
// or the run's error.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "agent/args.hpp"
#include "agent/run.hpp"
#include "core/chats.hpp"
#include "core/messages.hpp"
#include "remote/chats.hpp"

namespace quorvel::agent::conversation {

// What one output line yields, in the order of its content.
struct ToolUse {
  std::string id;
  std::string name;  // without the prefix of our own MCP tools
  nlohmann::ordered_json input;
  bool operator==(const ToolUse&) const = default;
};
struct ToolResult {
  std::string tool_use_id;
  std::string content;
  bool is_error = false;
  bool operator==(const ToolResult&) const = default;
};
struct Answer {
  std::string text;
  bool operator==(const Answer&) const = default;
};
struct Compacted {
  std::uint32_t before = 0;
  std::uint32_t after = 0;
  bool operator==(const Compacted&) const = default;
};
// A user line marked synthetic: after a compaction, the summary the agent goes on from.
struct Synthetic {
  std::string text;
  bool operator==(const Synthetic&) const = default;
};
using Event = std::variant<ToolUse, ToolResult, Answer, Compacted, Synthetic>;
using Events = std::vector<Event>;

// What a chat run answers when it does not fail.
struct RunOutcome {
  struct Answer {
    std::string text;
    bool operator==(const Answer&) const = default;
  };
  struct Compacted {
    std::string summary;
    core::messages::Compacted figures;
    bool operator==(const Compacted&) const = default;
  };
  std::variant<Answer, Compacted> value;
  bool operator==(const RunOutcome&) const = default;
};

// The prefix the engine puts before the names of our own MCP tools.
inline constexpr std::string_view tool_prefix = "mcp__quorvel__";

// The input line: {"type":"user","message":{"role":"user","content":[text, images…]}} and "\n".
std::string user_message(std::string_view prompt, const std::vector<core::chats::Image>& images);

// The events of one output line, or the error its result reports; a line that is not JSON, or of a
// type that is not read, yields nothing.
Ran<Events> parse_line(std::string_view line);

// The tool blocks of a message's content, in order; other blocks yield nothing.
Events read_blocks(const nlohmann::ordered_json& content);

// A refusal of the engine's permission to read, said as what the member can do about it; any other
// content unchanged.
std::string rewrite_permission(std::string content);

// What a tool message keeps of a tool's end: its status and output, the proposal it is tied to (the
// one its input named, else the one it answered), and the card of the idea or publication it made
// or read, taken at taken_at.
remote::chats::ToolEnded tool_ended(std::string_view tool, const nlohmann::ordered_json& input,
                                    const ToolResult& result, std::int64_t taken_at);
std::vector<core::messages::Attachment> tool_attachments(std::string_view tool, const std::string& content,
                                                         std::int64_t taken_at);
std::optional<std::string> tool_proposal(const nlohmann::ordered_json& input, const std::string& content);

// Notes a line for the time limits: `last` becomes `since_start`, and the line's tool calls enter
// and leave `pending`.
void take_line(RunWatch& watch, std::string_view line, std::chrono::nanoseconds since_start);

// One answer of the agent in a chat: the engine run with the chat's arguments, its tool calls posted
// into the chat as they come and go. It answers after every tool message it began was posted.
awaitable<Ran<RunOutcome>> run(RunInputs inputs, std::string chat_id, cloud::Scope scope);

}  // namespace quorvel::agent::conversation
