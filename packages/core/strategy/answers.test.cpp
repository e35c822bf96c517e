/*
 * Checks each of the three functions for its exact messages, its trimming and the order in which
 * it reports failures. Two helpers supply a valid set of choices and a valid suggestion, both with
 * padding around some texts, and each case spoils only what it is about. Inputs with two faults at
 * once show which of them is reported first.
 */
#include "core/strategy/answers.hpp"

#include <gtest/gtest.h>

namespace {

using namespace quorvel::core::strategy::answers;
using quorvel::core::proposals::Action;
using quorvel::core::proposals::Kind;
using quorvel::core::proposals::Suggestion;

// Valid as it stands: the padding must be trimmed off, and the empty second reason is allowed.
std::vector<Written> three() { return {{" One. ", " why one "}, {"Two.", ""}, {"Three.", "why three"}}; }

// The default reason is padded, so an accepted suggestion must come back as "Worth a word.";
// passing a blank one makes the suggestion count as none.
Suggestion suggesting(Action action, std::string reason = " Worth a word. ") {
  return {quorvel::core::engagements::Reaction{}, action, std::move(reason)};
}

// No row is acceptable, so each must fail and give its own message. The rows go from the number of
// choices to the pick to the texts, the order in which check_choices looks at them.
TEST(AnswerChecks, choices_are_refused_with_the_first_failure) {
  struct Case {
    std::vector<Written> choices;
    std::size_t pick;
    std::string says;
  };
  auto second_blank = three();
  second_blank[1].text = " \t ";
  auto first_too_long = three();
  // 1255 characters with the padding, 1251 without; the message must name the trimmed length.
  first_too_long[0].text = "  " + std::string(1251, 'x') + "  ";
  // Choice 2 is blank and choice 3 too long; the loop runs in order, so only choice 2 is named.
  auto both_wrong = three();
  both_wrong[1].text = "";
  both_wrong[2].text = std::string(1300, 'x');
  for (const auto& c : std::vector<Case>{{{{"a", ""}, {"b", ""}}, 1, "2 choices instead of 3"},
                                         {{}, 1, "0 choices instead of 3"},
                                         {three(), 0, "pick 0 is not 1, 2 or 3"},
                                         {three(), 4, "pick 4 is not 1, 2 or 3"},
                                         {second_blank, 1, "choice 2 has no text"},
                                         {first_too_long, 2, "choice 1 is 1251 characters, over 1250"},
                                         {both_wrong, 2, "choice 2 has no text"}}) {
    auto checked = check_choices(c.choices, c.pick);
    ASSERT_FALSE(checked.ok()) << c.says;
    EXPECT_EQ(checked.error().message, c.says);
  }
}

TEST(AnswerChecks, accepted_choices_are_trimmed_and_counted_in_characters) {
  auto choices = three();
  // Longer than the limit as written (1253 characters) and exactly at it once trimmed, so it must
  // be accepted.
  choices[1].text = "  " + std::string(1250, 'x') + "\n";
  // GCC 12 sees the inlined string copy overrun a buffer it does not (-Warray-bounds, -Wstringop-overflow and
  // -Wstringop-overread, false positives).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wstringop-overread"
  choices[2].text = std::string(1000, 'x') + "\u00e9\u00e9\u00e9";  // 1003 characters in more bytes
#pragma GCC diagnostic pop
  // The pick counts from 1, so 2 marks the element at index 1 and no other.
  auto checked = check_choices(choices, 2);
  ASSERT_TRUE(checked.ok()) << checked.error().message;
  EXPECT_EQ((*checked)[0], (Choice{"One.", "why one", false}));
  EXPECT_EQ((*checked)[1].text, std::string(1250, 'x'));
  EXPECT_TRUE((*checked)[1].pick);
  EXPECT_FALSE((*checked)[2].pick);
}

// A comment must come with a suggestion and a reply without one, where a suggestion with a blank
// reason is treated as absent in both cases.
TEST(AnswerChecks, suggestions_follow_what_the_proposal_answers) {
  auto kept = check_suggestion(suggesting(Action::repost), Kind::comment);
  ASSERT_TRUE(kept.ok());
  // `kept` is a Result around an optional, so `*kept` is still the optional; comparing it with a
  // Suggestion also requires that it holds one.
  EXPECT_EQ(*kept, suggesting(Action::repost, "Worth a word."));

  // Action::none with a reason is still a suggestion, so a reply may not carry it.
  EXPECT_EQ(check_suggestion(suggesting(Action::none), Kind::reply).error().message, "a reply has no suggestion");
  EXPECT_EQ(check_suggestion(std::nullopt, Kind::comment).error().message, "the post has no suggestion");
  EXPECT_EQ(check_suggestion(suggesting(Action::none, "   "), Kind::comment).error().message,
            "the post has no suggestion");
  // The same blank reason that fails a comment is accepted for a reply and comes back as no
  // suggestion.
  auto blank_reply = check_suggestion(suggesting(Action::comment, " \n "), Kind::reply);
  ASSERT_TRUE(blank_reply.ok());
  EXPECT_EQ(*blank_reply, std::nullopt);
}

// Several rows hold two faults to fix the order: the first has a summary on a reply and no
// choices, and the summary is reported; "Fine." with neither choices nor suggestion reports the
// choices. In the last row the blank summary counts as none, so the check gets as far as the
// suggestion.
TEST(AnswerChecks, an_answer_checks_its_summary_first_then_choices_then_suggestion) {
  struct Case {
    Kind kind;
    std::optional<std::string> summary;
    std::optional<Suggestion> suggestion;
    std::vector<Written> choices;
    std::string says;
  };
  for (const auto& c : std::vector<Case>{
           {Kind::reply, "A summary.", std::nullopt, {}, "a reply has no summary"},
           {Kind::comment, std::nullopt, suggesting(Action::comment), three(), "the post has no summary"},
           {Kind::comment, "  ", suggesting(Action::comment), three(), "the post has no summary"},
           {Kind::comment, std::string(301, 's'), suggesting(Action::comment), three(),
            "the summary is 301 characters, over 300"},
           {Kind::comment, "Fine.", std::nullopt, {}, "0 choices instead of 3"},
           {Kind::comment, "Fine.", std::nullopt, three(), "the post has no suggestion"},
           {Kind::reply, " ", suggesting(Action::comment), three(), "a reply has no suggestion"}}) {
    // The pick is 1 throughout and thus in range, so it is never the cause of a failure.
    auto checked = check_answer(c.kind, c.summary, c.suggestion, c.choices, 1);
    ASSERT_FALSE(checked.ok()) << c.says;
    EXPECT_EQ(checked.error().message, c.says);
  }
}

TEST(AnswerChecks, an_accepted_answer_keeps_choices_only_when_it_comments) {
  // 302 characters as written and 300 once trimmed, the most a summary may have.
  auto post = check_answer(Kind::comment, " " + std::string(300, 's') + " ", suggesting(Action::comment), three(), 3);
  ASSERT_TRUE(post.ok()) << post.error().message;
  EXPECT_EQ(post->summary, std::string(300, 's'));
  EXPECT_EQ(post->choices.size(), 3u);
  EXPECT_TRUE(post->choices[2].pick);
  EXPECT_EQ(post->suggestion->reason, "Worth a word.");

  // A repost still needs three good choices, then carries none.
  EXPECT_FALSE(check_answer(Kind::comment, "Fine.", suggesting(Action::repost), {}, 1).ok());
  // The same three choices that a comment would keep are checked and then dropped, since the
  // suggested action is a repost.
  auto repost = check_answer(Kind::comment, "Fine.", suggesting(Action::repost), three(), 1);
  ASSERT_TRUE(repost.ok());
  EXPECT_TRUE(repost->choices.empty());

  // A reply has no suggestion to look at, and its choices are kept for that reason.
  auto reply = check_answer(Kind::reply, std::nullopt, std::nullopt, three(), 2);
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply->summary, std::nullopt);
  EXPECT_EQ(reply->suggestion, std::nullopt);
  EXPECT_EQ(reply->choices.size(), 3u);
}

}  // namespace
