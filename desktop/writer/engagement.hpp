#pragma once
// The answer Claude returns for one proposal: the self-checks every choice confirms about itself,
// the JSON Schema the answer must match (with the importance and tag checks), and the strict reading
// of the answer with the one sentence that refuses it. Plain functions of their inputs: nothing here
// reads the network, the disk or the clock.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/activities.hpp"
#include "core/json/record.hpp"
#include "core/notes.hpp"
#include "core/proposals.hpp"
#include "core/result.hpp"
#include "core/settings.hpp"
#include "core/strategy/brief.hpp"
#include "core/tags.hpp"

namespace quorvel::writer::engagement {

namespace json = quorvel::core::json;
using quorvel::core::Result;
using quorvel::core::activities::Importance;
using quorvel::core::proposals::Kind;
using quorvel::core::proposals::Suggestion;
using quorvel::core::settings::ImportanceLevels;
using quorvel::core::strategy::brief::Brief;
using quorvel::core::tags::Tag;

// One rule that every choice confirms, named by its key inside each choice's `selfCheck`.
struct SelfCheck {
  std::string key;
  std::string description;
  bool operator==(const SelfCheck&) const = default;
};

// The fixed checks first, then the user's instructions and notes, then the brief's voice and style.
// The same list makes the schema and checks every answer of the proposal.
std::vector<SelfCheck> self_checks(const Brief& brief, const std::vector<quorvel::core::notes::Note>& notes);

// What the importance and tags are judged against, in the order the server gave the tags.
struct Judging {
  ImportanceLevels levels;
  std::vector<Tag> tags;
};

// An object schema whose every property is required and which refuses any other: the shape of each
// object the answer holds.
json::Value closed_object_schema(json::Value properties, std::optional<std::string_view> description = std::nullopt);

// One check of the judgement: the question, its evidence, then the verdict member ("fits" or "applies").
json::Value check_schema(std::string_view question, std::string_view verdict);
// None when no level is described.
std::optional<json::Value> importance_schema(const ImportanceLevels& levels);
// None when the user has no tags.
std::optional<json::Value> tags_schema(const std::vector<Tag>& tags);

// The answer's schema for a proposal of this kind; the judgement members stand where given.
json::Value answer_schema(const std::vector<SelfCheck>& checks, Kind kind, const std::optional<json::Value>& importance,
                          const std::optional<json::Value>& tags);

// Take the member out of the answer object and judge it; a failure is the refusal sentence.
Result<std::optional<Importance>> judge_importance(json::Value& answer, const ImportanceLevels& levels);
Result<std::vector<std::string>> judge_tags(json::Value& answer, const std::vector<Tag>& tags);

// A choice as Claude wrote it, blanks and line breaks kept.
struct WrittenChoice {
  std::string text;
  std::string reason;
  bool operator==(const WrittenChoice&) const = default;
};

struct AcceptedAnswer {
  std::optional<std::string> summary;    // a post's, trimmed; none for a reply
  std::optional<Suggestion> suggestion;  // a post's, its reason trimmed; none for a reply
  std::vector<WrittenChoice> choices;    // three, in Claude's order, kept even when not commenting
  std::size_t pick = 0;                  // 1, 2 or 3
  std::optional<Importance> importance;  // none when no level is described
  std::vector<std::string> tag_ids;      // in the order of the user's tags
  bool operator==(const AcceptedAnswer&) const = default;
};

// Reads and checks one answer with the list that made its schema; the failure is the one sentence
// that refuses it, the first fault met.
Result<AcceptedAnswer> read_answer(json::Value answer, const std::vector<SelfCheck>& checks, Kind kind,
                                   const Judging& judging);

// The text lint of the accepted choices against the brief: "choice {} breaks {}: {}" for the first
// choice with a finding (its first finding only), none when every choice keeps the brief.
std::optional<std::string> lint_choices(const AcceptedAnswer& answer, const Brief& brief);

}  // namespace quorvel::writer::engagement
