/*
 * Turns a stored transcript into the shown one by reading each attempt's raw messages for the
 * model, the steps and the end. Each attempt is read in passes: the setup message, then all tool
 * results, then the assistant blocks that are matched with them, then the closing result message.
 * The small lookup helpers treat a missing member and one of the wrong type alike, so an odd
 * message is skipped rather than failing the read.
 */
#include "core/transcripts.hpp"

#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "core/json/codec.hpp"
#include "core/texts.hpp"

namespace quorvel::core::transcript {

QV_JSON_DEFINE(Outcome)
QV_JSON_DEFINE(StoredAttempt)
QV_JSON_DEFINE(Stored)
QV_JSON_DEFINE(Text)
QV_JSON_DEFINE(Thinking)
QV_JSON_DEFINE(Tool)
QV_JSON_DEFINE(Step)
QV_JSON_DEFINE(End)
QV_JSON_DEFINE(Attempt)
QV_JSON_DEFINE(Transcript)

namespace {

// A member of an object, counted as absent when it is missing or not of the asked JSON type.
const Value* member(const Value& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

const std::string* text_of(const Value& object, std::string_view name) {
  const Value* value = member(object, name);
  return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

bool is(const Value& object, std::string_view name, std::string_view word) {
  const std::string* text = text_of(object, name);
  return text && *text == word;
}

// The blocks of a "user" or "assistant" message: its `message.content` array.
const Value* content_of(const Value& message) {
  const Value* inner = member(message, "message");
  if (!inner || !inner->is_object()) return nullptr;
  const Value* content = member(*inner, "content");
  return content && content->is_array() ? content : nullptr;
}

// An integer that fits a signed 64-bit one; a number with a fraction is none.
std::optional<std::int64_t> whole(const Value& object, std::string_view name) {
  const Value* value = member(object, name);
  if (!value) return std::nullopt;
  // Unsigned values are handled first because a value above the signed maximum, such as 2^63,
  // would turn negative in the conversion; it gives none instead.
  if (value->is_number_unsigned()) {
    auto v = value->get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(v);
  }
  if (value->is_number_integer()) return value->get<std::int64_t>();
  return std::nullopt;
}

struct ToolResult {
  std::string text;
  bool failed = false;
};

// A result's content is either a string or an array of parts. Parts without a text are passed
// over, so "a", a picture and "b" give "a" and "b" on two lines.
std::string result_text(const Value& block) {
  const Value* content = member(block, "content");
  if (!content) return {};
  if (content->is_string()) return content->get<std::string>();
  std::string joined;
  // A flag rather than a test for an empty joined, so that an empty first part still keeps its
  // line break.
  bool first = true;
  if (content->is_array())
    for (const auto& part : *content)
      if (const std::string* text = text_of(part, "text")) {
        if (!first) joined += '\n';
        joined += *text;
        first = false;
      }
  return joined;
}

// Every tool's result by its call's id, a later one for the same id winning.
std::unordered_map<std::string, ToolResult> tool_results(const std::vector<Value>& messages) {
  std::unordered_map<std::string, ToolResult> results;
  for (const auto& message : messages) {
    if (!is(message, "type", "user")) continue;
    const Value* content = content_of(message);
    if (!content) continue;
    for (const auto& block : *content) {
      const std::string* id = text_of(block, "tool_use_id");
      if (!is(block, "type", "tool_result") || !id) continue;
      const Value* flag = member(block, "is_error");
      // Only a JSON true marks a failure; a missing flag or one of another type counts as success.
      results[*id] = ToolResult{result_text(block), flag && flag->is_boolean() && flag->get<bool>()};
    }
  }
  return results;
}

std::optional<Step> step_of(const Value& block, const std::unordered_map<std::string, ToolResult>& results) {
  if (is(block, "type", "text")) {
    // An empty text still makes a step, while thinking that is blank makes none.
    if (const std::string* text = text_of(block, "text")) return Text{*text};
  } else if (is(block, "type", "thinking")) {
    const std::string* text = text_of(block, "thinking");
    if (text && !trim(*text).empty()) return Thinking{*text};
  } else if (is(block, "type", "tool_use")) {
    // StructuredOutput is how Claude Code hands over the answer itself, not a tool Claude used.
    const std::string* name = text_of(block, "name");
    if (!name || *name == "StructuredOutput") return std::nullopt;
    // Input starts as null and output as none. Output is set only when a result with this call's
    // id exists, so a tool that returned nothing has an empty text, which differs from none.
    Tool tool{*name, nullptr, std::nullopt, false};
    if (const Value* input = member(block, "input")) tool.input = *input;
    if (const std::string* id = text_of(block, "id")) {
      if (auto found = results.find(*id); found != results.end()) {
        tool.output = found->second.text;
        tool.failed = found->second.failed;
      }
    }
    return tool;
  }
  return std::nullopt;
}

std::optional<End> end_of(const std::vector<Value>& messages) {
  // Searches from the back, so the last result message decides when there are several; without one
  // the attempt has no end.
  for (auto at = messages.rbegin(); at != messages.rend(); ++at) {
    const Value& message = *at;
    if (!is(message, "type", "result")) continue;
    End end;
    if (const Value* answer = member(message, "structured_output")) end.answer = *answer;
    const Value* is_error = member(message, "is_error");
    // The result text is taken as an error only when is_error is true, since the same member may
    // be there without a failure.
    if (is_error && is_error->is_boolean() && is_error->get<bool>())
      if (const std::string* error = text_of(message, "result")) end.error = *error;
    if (const Value* cost = member(message, "total_cost_usd"); cost && cost->is_number()) {
      double usd = cost->get<double>();
      if (std::isfinite(usd)) end.cost_usd = usd;
    }
    end.duration_ms = whole(message, "duration_ms");
    end.turns = whole(message, "num_turns");
    return end;
  }
  return std::nullopt;
}

Attempt attempt_of(StoredAttempt stored) {
  Attempt attempt{stored.outcome, std::move(stored.reason), std::nullopt, {}, std::nullopt, {}};
  // Only the first setup message names the model.
  for (const auto& message : stored.messages)
    if (is(message, "type", "system") && is(message, "subtype", "init")) {
      if (const std::string* model = text_of(message, "model")) attempt.model = *model;
      // Stops at the first setup message even if it names no model, so a later one can't fill it
      // in.
      break;
    }
  // A tool's result comes in a user message apart from the assistant message that holds the call,
  // so all results are gathered before any step is built.
  const auto results = tool_results(stored.messages);
  for (const auto& message : stored.messages) {
    if (!is(message, "type", "assistant")) continue;
    const Value* content = content_of(message);
    if (!content) continue;
    for (const auto& block : *content)
      if (auto step = step_of(block, results)) attempt.steps.push_back(std::move(*step));
  }
  attempt.end = end_of(stored.messages);
  // Moved last, because the steps and the end are read from stored.messages; moving it sooner
  // would leave them nothing to read.
  attempt.messages = std::move(stored.messages);
  return attempt;
}

}  // namespace

std::optional<Transcript> read(const Value& stored) {
  auto read = json::read<Stored>(stored);
  if (!read) return std::nullopt;
  // The moves below empty the record parsed into read, not the caller's value, which is const.
  Stored& s = *read;
  Transcript shown{std::move(s.system), std::move(s.prompt), std::move(s.images), std::move(s.schema),
                   std::move(s.tools),  std::move(s.folders), {}};
  shown.attempts.reserve(s.attempts.size());
  for (auto& attempt : s.attempts) shown.attempts.push_back(attempt_of(std::move(attempt)));
  return shown;
}

}  // namespace quorvel::core::transcript
