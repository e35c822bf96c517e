#pragma once
// The checks of what Claude answers for a proposal: a summary, three choices with a pick, and a
// suggestion. Each gives the accepted answer or the one sentence saying what is wrong, which goes
// back to Claude or the user as it is.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/proposals.hpp"
#include "core/result.hpp"

namespace quorvel::core::strategy::answers {

inline constexpr std::size_t choices_wanted = 3;
inline constexpr std::size_t max_choice_chars = 1250;
inline constexpr std::size_t max_summary_chars = 300;

// A comment or reply as Claude wrote it, with its one-line reason.
struct Written {
  std::string text;
  std::string reason;
};

// A choice as kept: trimmed, and marked when it is Claude's pick.
struct Choice {
  std::string text;
  std::string reason;
  bool pick = false;
  bool operator==(const Choice&) const = default;
};

struct Answer {
  std::vector<Choice> choices;  // three, or none when the suggestion is not to comment
  std::optional<std::string> summary;
  std::optional<proposals::Suggestion> suggestion;
  bool operator==(const Answer&) const = default;
};

// A comment answers a lead's post, which needs a summary and a suggestion; a reply a lead's comment,
// which has neither. The pick counts from 1.
Result<Answer> check_answer(proposals::Kind kind, std::optional<std::string> summary,
                            std::optional<proposals::Suggestion> suggestion, std::vector<Written> choices,
                            std::size_t pick);

Result<std::vector<Choice>> check_choices(std::vector<Written> choices, std::size_t pick);

// A suggestion without a reason counts as none.
Result<std::optional<proposals::Suggestion>> check_suggestion(std::optional<proposals::Suggestion> suggestion,
                                                              proposals::Kind kind);

}  // namespace quorvel::core::strategy::answers
