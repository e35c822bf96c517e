#pragma once
// What Claude was given and did while writing one proposal. The stored form travels to the server
// with every answer and failure the writer reports; the shown form is that with each attempt's raw
// Claude Code lines read into the model, the steps and the end (read()).

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/json/record.hpp"

namespace quorvel::core::transcript {

using Value = json::Value;

enum class Outcome : std::uint8_t { accepted, refused, failed };
constexpr auto describe(Outcome) {
  using enum Outcome;
  return json::enumeration<Outcome>(
             "How one attempt ended: its answer `accepted`, `refused` (it broke a rule; `reason` says\n"
             "which), or `failed` (Claude did not answer; `reason` says why).",
             json::word(accepted, "accepted"), json::word(refused, "refused"), json::word(failed, "failed"))
;
}
QV_JSON(Outcome);

// One run of Claude Code: every line it printed, each as JSON (a line that was not JSON as a string).
struct StoredAttempt {
  Outcome outcome{};
  std::optional<std::string> reason;  // none when accepted
  std::vector<Value> messages;

  friend bool operator==(const StoredAttempt&, const StoredAttempt&) = default;
  static constexpr auto describe() {
    return json::record<StoredAttempt>("One attempt as sent to the server.", json::field<&StoredAttempt::outcome>("outcome"),
                                       json::field<&StoredAttempt::reason>("reason"),
                                       json::field<&StoredAttempt::messages>("messages"))
        .closed();
  }
};
QV_JSON(StoredAttempt);

// Closed, every member required: a stored transcript breaking either is unreadable as a whole.
struct Stored {
  std::string system;
  std::string prompt;
  std::vector<std::string> images;  // a picture whose download failed is listed all the same
  Value schema;
  std::vector<std::string> tools;  // "Read", "Grep", "Glob" when it had tools, else none
  std::vector<std::string> folders;
  std::vector<StoredAttempt> attempts;

  friend bool operator==(const Stored&, const Stored&) = default;
  static constexpr auto describe() {
    return json::record<Stored>("A transcript as sent to the server and kept there.", json::field<&Stored::system>("system"),
                                json::field<&Stored::prompt>("prompt"), json::field<&Stored::images>("images"),
                                json::field<&Stored::schema>("schema"), json::field<&Stored::tools>("tools"),
                                json::field<&Stored::folders>("folders"), json::field<&Stored::attempts>("attempts"))
        .closed();
  }
};
QV_JSON(Stored);

struct Text {
  std::string text;
  friend bool operator==(const Text&, const Text&) = default;
  static constexpr auto describe() { return json::record<Text>("", json::field<&Text::text>("text")); }
};
QV_JSON(Text);

struct Thinking {
  std::string text;
  friend bool operator==(const Thinking&, const Thinking&) = default;
  static constexpr auto describe() { return json::record<Thinking>("", json::field<&Thinking::text>("text")); }
};
QV_JSON(Thinking);

struct Tool {
  std::string name;
  Value input;
  std::optional<std::string> output;  // none when the attempt ended before the tool answered
  bool failed = false;

  friend bool operator==(const Tool&, const Tool&) = default;
  static constexpr auto describe() {
    return json::record<Tool>(
        "A tool it called, what it gave it, and what the tool returned (its text, which may be\n"
        "JSON); `output` is `None` when the attempt ended before the tool answered.",
        json::field<&Tool::name>("name"), json::field<&Tool::input>("input"), json::field<&Tool::output>("output"),
        json::field<&Tool::failed>("failed"));
  }
};
QV_JSON(Tool);

struct Step : std::variant<Text, Thinking, Tool> {
  using variant::variant;
  static constexpr auto describe() {
    return json::tagged<Step>("kind",
                              "One thing Claude did. A JSON union tagged by `kind`:\n"
                              "\n"
                              "```json\n"
                              R"({ "kind": "text", "text": "Let me look at their recent posts." })"
                              "\n"
                              R"({ "kind": "thinking", "text": "The post is about hiring…" })"
                              "\n"
                              R"({ "kind": "tool", "name": "Grep", "input": { "pattern": "Kestro" },)"
                              "\n"
                              R"(  "output": "notes/kestro.md", "failed": false })"
                              "\n"
                              "```",
                              json::kind<Text>("text"), json::kind<Thinking>("thinking"), json::kind<Tool>("tool"));
  }
};
QV_JSON(Step);

struct End {
  Value answer;  // null when it gave none
  std::optional<std::string> error;
  std::optional<double> cost_usd;  // none, never a non-finite number
  std::optional<std::int64_t> duration_ms;
  std::optional<std::int64_t> turns;

  friend bool operator==(const End&, const End&) = default;
  static constexpr auto describe() {
    return json::record<End>("How an attempt ended, from Claude Code's last message.",
                             json::field<&End::answer>("answer", "Its answer, as the schema asked; `None` when it gave none."),
                             json::field<&End::error>("error", "Claude Code's own error, when it reported one."),
                             json::field<&End::cost_usd>("costUsd"), json::field<&End::duration_ms>("durationMs"),
                             json::field<&End::turns>("turns"));
  }
};
QV_JSON(End);

struct Attempt {
  Outcome outcome{};
  std::optional<std::string> reason;
  std::optional<std::string> model;
  std::vector<Step> steps;
  std::optional<End> end;
  std::vector<Value> messages;

  friend bool operator==(const Attempt&, const Attempt&) = default;
  static constexpr auto describe() {
    return json::record<Attempt>(
        "", json::field<&Attempt::outcome>("outcome"), json::field<&Attempt::reason>("reason"),
        json::field<&Attempt::model>("model",
                                     "The model that answered, from Claude Code's setup message; `None` if it never started."),
        json::field<&Attempt::steps>("steps", "What Claude did, in order."),
        json::field<&Attempt::end>("end",
                                   "How it ended; `None` when it was cut short (it took too long) or never started."),
        json::field<&Attempt::messages>("messages",
                                        "Every message as Claude Code streamed it, for what the steps leave out."));
  }
};
QV_JSON(Attempt);

struct Transcript {
  std::string system;
  std::string prompt;
  std::vector<std::string> images;
  Value schema;
  std::vector<std::string> tools;
  std::vector<std::string> folders;
  std::vector<Attempt> attempts;

  friend bool operator==(const Transcript&, const Transcript&) = default;
  static constexpr auto describe() {
    return json::record<Transcript>(
        "A transcript as the window shows it.", json::field<&Transcript::system>("system", "The system prompt, as Markdown."),
        json::field<&Transcript::prompt>("prompt",
                                         "The question: the lead and what they posted or commented, as Markdown."),
        json::field<&Transcript::images>(
            "images",
            "The links of the post's images attached to the question, in order; one whose download\n"
            "failed is listed but was not attached."),
        json::field<&Transcript::schema>("schema", "The JSON Schema Claude's answer had to match."),
        json::field<&Transcript::tools>(
            "tools",
            "The tools Claude could use, e.g. `[\"Read\", \"Grep\", \"Glob\"]`, and the user's folders it\n"
            "could read with them."),
        json::field<&Transcript::folders>("folders"), json::field<&Transcript::attempts>("attempts"));
  }
};
QV_JSON(Transcript);

// The stored transcript read into its shown form; none when the value breaks the stored form's
// rules (a null included). Unusual messages never make it fail: they only make no step.
std::optional<Transcript> read(const Value& stored);

}  // namespace quorvel::core::transcript
