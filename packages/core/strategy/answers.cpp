/*
 * Turns a raw answer into a trimmed, checked one, or stops at the first failure with its message.
 * check_answer handles the summary itself, then calls check_choices and check_suggestion, whose
 * failures it passes on unchanged.
 */
#include "core/strategy/answers.hpp"

#include "core/texts.hpp"

namespace quorvel::core::strategy::answers {

using proposals::Kind;
using proposals::Suggestion;

// Both messages spell out the number 3, so they change along with `choices_wanted`. Once `pick` is
// in range, exactly one kept choice is marked.
Result<std::vector<Choice>> check_choices(std::vector<Written> choices, std::size_t pick) {
  if (choices.size() != choices_wanted) return fail(std::to_string(choices.size()) + " choices instead of 3");
  if (pick < 1 || pick > choices_wanted) return fail("pick " + std::to_string(pick) + " is not 1, 2 or 3");
  std::vector<Choice> kept;
  for (std::size_t number = 1; number <= choices.size(); ++number) {
    const auto& written = choices[number - 1];
    auto text = trim(written.text);
    if (text.empty()) return fail("choice " + std::to_string(number) + " has no text");
    // Measured after trimming and in characters, not bytes: 1250 passes and 1251 fails. A choice's
    // reason has no such check and may be empty.
    if (auto count = count_chars(text); count > max_choice_chars)
      return fail("choice " + std::to_string(number) + " is " + std::to_string(count) + " characters, over " +
                  std::to_string(max_choice_chars));
    kept.push_back({std::string(text), std::string(trim(written.reason)), number == pick});
  }
  return kept;
}

Result<std::optional<Suggestion>> check_suggestion(std::optional<Suggestion> suggestion, Kind kind) {
  // Comes before the kind is looked at, so a blank reason is harmless on a reply but on a comment
  // leads to "the post has no suggestion".
  if (suggestion && trim(suggestion->reason).empty()) suggestion.reset();
  if (suggestion) {
    if (kind == Kind::reply) return fail("a reply has no suggestion");
    suggestion->reason = std::string(trim(suggestion->reason));
    return suggestion;
  }
  if (kind == Kind::comment) return fail("the post has no suggestion");
  return std::optional<Suggestion>{};
}

Result<Answer> check_answer(Kind kind, std::optional<std::string> summary, std::optional<Suggestion> suggestion,
                            std::vector<Written> choices, std::size_t pick) {
  Answer answer;
  // A view into `summary`, which lives until the function returns; an absent summary and a blank
  // one both become empty here.
  auto trimmed = summary ? trim(*summary) : std::string_view{};
  if (kind == Kind::reply) {
    if (!trimmed.empty()) return fail("a reply has no summary");
  } else {
    if (trimmed.empty()) return fail("the post has no summary");
    if (auto count = count_chars(trimmed); count > max_summary_chars)
      return fail("the summary is " + std::to_string(count) + " characters, over " + std::to_string(max_summary_chars));
    answer.summary = std::string(trimmed);
  }
  // The choices are checked even when the suggestion will discard them, and before it, so their
  // failure is the one reported.
  QV_TRY(auto kept, check_choices(std::move(choices), pick));
  QV_TRY(answer.suggestion, check_suggestion(std::move(suggestion), kind));
  // No suggestion means a reply, which keeps its choices; a suggested repost, for example, leaves
  // them empty.
  if (!answer.suggestion || answer.suggestion->action == proposals::Action::comment) answer.choices = std::move(kept);
  return answer;
}

}  // namespace quorvel::core::strategy::answers
