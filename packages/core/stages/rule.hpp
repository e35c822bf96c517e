/*
 * Holds the thresholds for staging leads as plain unsigned numbers, and the counts that a preview
 * of other thresholds returns. StageRule joins the warm and cold parts with the invitation limit,
 * while StagePreview lists StageCount entries that set the saved rule beside a proposed one. The
 * rule records are closed, so reading refuses a member they do not list; the two preview records
 * are not marked so. No stage is decided here.
 */
#pragma once
// The numbers of the organisation's stage rule. The API server applies them to each lead; the
// application only reads, shows and sends them.

#include <cstdint>
#include <vector>

#include "core/json/record.hpp"
#include "core/stages/stage.hpp"

namespace quorvel::core::stages::rule {

// Either way of being warm is enough. With 30, 2 and 3, a reply plus a reaction passes the first
// way, and a single profile view after three comments passes the second; a lone reply after one
// comment passes neither, being 1 signal of 2 and 1 comment of 3.
struct WarmRule {
  std::uint32_t window_days = 0;
  std::uint32_t signals = 0;
  std::uint32_t comments = 0;

  friend constexpr bool operator==(const WarmRule&, const WarmRule&) = default;
  static constexpr auto describe() {
    return json::record<WarmRule>(
               "When a lead is warm: within the last `window_days`, either they replied and came back (a\n"
               "reply, and `signals` signals in all), or they noticed sustained effort (a signal, after\n"
               "`comments` comments by the owner).",
               json::field<&WarmRule::window_days>(
                   "windowDays",
                   "How far back signals and comments count, in days: 30, as most leads post once or twice\n"
                   "a month, so a week holds too few chances to answer."),
               json::field<&WarmRule::signals>(
                   "signals", "The signals, a reply among them, that make a lead warm: 2, such as a reply and a reaction."),
               json::field<&WarmRule::comments>("comments",
                                                "The owner's comments that, with one signal, make a lead warm: 3."))
        .closed();
  }
};
QV_JSON(WarmRule);

// Both numbers must be reached. With 5 and 45, five unanswered comments over 44 days are not yet
// cold, and neither are four comments over 60 days.
struct ColdRule {
  std::uint32_t comments = 0;
  std::uint32_t silence_days = 0;

  friend constexpr bool operator==(const ColdRule&, const ColdRule&) = default;
  static constexpr auto describe() {
    return json::record<ColdRule>(
               "When a lead is cold for its silence: the owner commented `comments` times since its last\n"
               "signal, and `silence_days` have passed since that signal (or, with none ever, since the first\n"
               "of those comments).",
               json::field<&ColdRule::comments>(
                   "comments", "The owner's comments with no signal after them that a lead can go cold after: 5."),
               json::field<&ColdRule::silence_days>("silenceDays",
                                                    "The days of silence, after those comments began, before it is cold: 45."))
        .closed();
  }
};
QV_JSON(ColdRule);

// The six numbers together, as the organisation's settings carry them.
struct StageRule {
  WarmRule warm;
  ColdRule cold;
  // Zero here and in the nested records is only the value before anything is filled in: a
  // default-constructed StageRule is not DEFAULT, which has to be named to get the usual numbers.
  std::uint32_t invite_days = 0;

  // The rule of an organisation that has saved none.
  static const StageRule DEFAULT;

  // The JSON example in the description is written by hand, as are the numbers quoted in the field
  // texts, so they have to be changed together with DEFAULT. The raw literals spare escaping the
  // quotes, and the separate "\n" pieces supply the line breaks.
  static constexpr auto describe() {
    return json::record<StageRule>(
               "The org's numbers for the stages, six in all. In JSON, as [`StageRule::DEFAULT`]:\n"
               "\n"
               "```json\n"
               R"({ "warm": { "windowDays": 30, "signals": 2, "comments": 3 },)"
               "\n"
               R"(  "cold": { "comments": 5, "silenceDays": 45 },)"
               "\n"
               R"(  "inviteDays": 30 })"
               "\n"
               "```",
               json::field<&StageRule::warm>("warm"), json::field<&StageRule::cold>("cold"),
               json::field<&StageRule::invite_days>("inviteDays",
                                                    "Days an invitation may stay pending before the lead is cold: 30."))
        .closed();
  }
  // Compares all six numbers through the operators of WarmRule and ColdRule; without either of
  // those this defaulted one would be deleted.
  friend constexpr bool operator==(const StageRule&, const StageRule&) = default;
};
QV_JSON(StageRule);

// Defined outside the class because StageRule is still incomplete within its own body, where the
// member can only be declared. `inline` lets several source files include the definition.
inline constexpr StageRule StageRule::DEFAULT{.warm = {.window_days = 30, .signals = 2, .comments = 3},
                                              .cold = {.comments = 5, .silence_days = 45},
                                              .invite_days = 30};

// How many of the organisation's leads one stage holds by the saved rule and by another one.
struct StageCount {
  // Value-initialised to the enumeration's zero, which is `new_`, so an unfilled count looks like
  // one for new leads.
  stage::Stage stage{};
  std::uint32_t saved = 0;
  std::uint32_t proposed = 0;

  static constexpr auto describe() {
    return json::record<StageCount>("How many of the org's leads one stage holds, by the saved stage settings and by others.",
                                    json::field<&StageCount::stage>("stage"), json::field<&StageCount::saved>("saved"),
                                    json::field<&StageCount::proposed>("proposed"));
  }
};
QV_JSON(StageCount);

// The server's preview of a rule; its counts are passed on in the server's order.
struct StagePreview {
  std::vector<StageCount> counts;

  static constexpr auto describe() {
    return json::record<StagePreview>(
        "What other stage settings would do (`POST /stages/preview`): one count for every stage, in\n"
        "the cycle's order.",
        json::field<&StagePreview::counts>("counts"));
  }
};
QV_JSON(StagePreview);

}  // namespace quorvel::core::stages::rule
