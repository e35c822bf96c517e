/*
 * Declares the data of a proposal and how it maps to JSON. A Proposal owns its choices by value
 * and may hold one Suggestion; its kind and status say what is being written and how far that has
 * got. Every type here has a describe function giving its JSON words or members, followed by a
 * QV_JSON line.
 */
#pragma once
// What Claude proposed for a lead's activity: its choices of comment or reply and, for a post, what
// it suggests doing with it. Nothing the member did with a proposal is kept here.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/engagements.hpp"
#include "core/json/record.hpp"

namespace quorvel::core::proposals {

// A reply to a comment has no suggestion: it is only ever answered.
enum class Action : std::uint8_t { none, repost, comment };
// The parameter has no name because only its type matters: it picks this overload among the
// describe functions for enumerations. The quoted words are the JSON form, so an enumerator can be
// renamed without changing stored or sent text, but a word cannot.
constexpr auto describe(Action) {
  using enum Action;
  return json::enumeration<Action>("", json::word(none, "none"), json::word(repost, "repost"),
                                   json::word(comment, "comment"));
}
QV_JSON(Action);

// A comment answers a lead's post, a reply a lead's comment.
enum class Kind : std::uint8_t { comment, reply };
constexpr auto describe(Kind) {
  using enum Kind;
  return json::enumeration<Kind>("", json::word(comment, "comment"), json::word(reply, "reply"));
}
QV_JSON(Kind);

// "cancelled" with two l's, unlike the issues' "canceled".
enum class Status : std::uint8_t { writing, written, failed, cancelled };
constexpr auto describe(Status) {
  using enum Status;
  return json::enumeration<Status>("", json::word(writing, "writing"), json::word(written, "written"),
                                   json::word(failed, "failed"), json::word(cancelled, "cancelled"));
}
QV_JSON(Status);

struct Choice {
  std::string id;
  // Real positions start at 1, so the default 0 marks a choice that has not been given its place.
  std::int64_t position = 0;
  std::string text;
  std::string reason;
  // The one-pick rule spans the whole choices vector, so code that moves the pick has to clear the
  // old one as well as set the new.
  bool pick = false;

  // The defaulted comparison takes in a new member by itself, whereas describe has to be extended
  // by hand.
  bool operator==(const Choice&) const = default;
  static constexpr auto describe() {
    return json::record<Choice>("One comment (or reply) Claude proposed, as stored.", json::field<&Choice::id>("id"),
                                json::field<&Choice::position>("position", "1 to 3, in Claude's order."),
                                json::field<&Choice::text>("text"),
                                json::field<&Choice::reason>("reason", "Claude's one-line reason for it."),
                                json::field<&Choice::pick>(
                                    "pick", "Claude's pick, shown as \"MY PICK\"; exactly one choice of a proposal has it."));
  }
};
QV_JSON(Choice);

struct Suggestion {
  engagements::Reaction reaction{};
  // Value-initialized to the first enumerator, none, so a suggestion asks for nothing beyond the
  // reaction until an action is set.
  Action action{};
  std::string reason;

  bool operator==(const Suggestion&) const = default;
  static constexpr auto describe() {
    return json::record<Suggestion>(
               "What Claude suggests doing with a lead's post, and why in a line for the user: always a\n"
               "reaction, then at most one thing more. Closed, so nothing else rides along:\n"
               "\n"
               "```json\n"
               R"({ "reaction": "celebrate", "action": "none", "reason": "A milestone to cheer." })"
               "\n"
               R"({ "reaction": "like", "action": "repost", "reason": "Useful to your audience." })"
               "\n"
               R"({ "reaction": "insightful", "action": "comment", "reason": "Asks a question you can answer." })"
               "\n"
               "```\n"
               "\n"
               "A reply has none: it is only ever answered.",
               json::field<&Suggestion::reaction>("reaction"), json::field<&Suggestion::action>("action"),
               json::field<&Suggestion::reason>("reason"))
        .closed();
  }
};
QV_JSON(Suggestion);

// A default Proposal is a comment still being written, since comment and writing are the first
// enumerators of Kind and Status. Putting another enumerator first would change that starting
// state.
struct Proposal {
  std::string id;
  std::string activity_id;
  Kind kind{};
  Status status{};
  // An empty list does not by itself mean that writing is unfinished: a written proposal for a
  // post may have no comment to offer. Status tells the two apart.
  std::vector<Choice> choices;
  std::optional<Suggestion> suggestion;
  std::optional<std::string> error;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

  bool operator==(const Proposal&) const = default;
  static constexpr auto describe() {
    // Members appear in JSON under the camelCase names given here, such as activityId for
    // activity_id. Unlike Suggestion, this record is not marked closed.
    return json::record<Proposal>(
        "What Claude proposed for an activity, with its choices: nothing the user did with it, which is\n"
        "in its schedules and the activity's engagements.",
        json::field<&Proposal::id>("id"), json::field<&Proposal::activity_id>("activityId"),
        json::field<&Proposal::kind>("kind"), json::field<&Proposal::status>("status"),
        json::field<&Proposal::choices>("choices",
                                        "Claude's choices, in its order; empty until it has written them, and for a "
                                        "post Claude\nsuggests no comment on."),
        json::field<&Proposal::suggestion>("suggestion",
                                           "What Claude suggests doing with the post; `None` for a reply, and for a "
                                           "proposal written\nbefore Claude suggested one."),
        json::field<&Proposal::error>("error", "Why writing it failed; set when it did."),
        json::field<&Proposal::created_at>("createdAt"), json::field<&Proposal::updated_at>("updatedAt"));
  }
};
QV_JSON(Proposal);

}  // namespace quorvel::core::proposals
