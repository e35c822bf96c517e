#pragma once
// The lead analytics: how engagement went on each local day of a window ending today, how the list
// of leads did over it (a funnel, the leads commented on, growth week by week), the leads in each
// run tier now and the stage flow; and one period of the cost analytics. The server answers raw
// facts (`EngagementFacts`); every figure is counted in the application on the local calendar.
//
// Counts are unsigned 32-bit and stop at 4294967295 rather than wrapping. A day's `proposed` is
// the sum of the seven outcomes after it and at most `collected`; the funnel narrows step by step.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"
#include "core/priority.hpp"
#include "core/proposals.hpp"
#include "core/stages/stage.hpp"

namespace quorvel::core::analytics {

struct Day {
  std::string date;  // "%Y-%m-%d", local
  std::uint32_t collected = 0;
  std::uint32_t proposed = 0;
  std::uint32_t commented = 0;
  std::uint32_t engaged = 0;
  std::uint32_t scheduled = 0;
  std::uint32_t skipped = 0;
  std::uint32_t to_review = 0;
  std::uint32_t writing = 0;
  std::uint32_t failed = 0;

  friend bool operator==(const Day&, const Day&) = default;
  static constexpr auto describe() {
    return json::record<Day>(
        "One day's numbers. `proposed` is the sum of the outcomes after it.",
        json::field<&Day::date>("date", "The local day, \"%Y-%m-%d\"."),
        json::field<&Day::collected>("collected", "Activities collected: posts and comments."),
        json::field<&Day::proposed>("proposed", "Of those, the ones answered by a proposal."),
        json::field<&Day::commented>("commented", "Commented on (or replied to) on LinkedIn, by the app or by hand."),
        json::field<&Day::engaged>("engaged", "Reacted to or reposted, without a comment."),
        json::field<&Day::scheduled>("scheduled", "Something waits to go out for it, nothing done yet."),
        json::field<&Day::skipped>("skipped", "Settled with nothing done on it."),
        json::field<&Day::to_review>("toReview", "Written, waiting for the user."),
        json::field<&Day::writing>("writing", "Still being written."),
        json::field<&Day::failed>("failed", "Failed to be written."));
  }
};
QV_JSON(Day);

struct Funnel {
  std::uint32_t listed = 0;
  std::uint32_t active = 0;
  std::uint32_t engaged = 0;
  std::uint32_t responded = 0;

  friend bool operator==(const Funnel&, const Funnel&) = default;
  static constexpr auto describe() {
    return json::record<Funnel>(
        "Each step keeps only the leads of the one before.", json::field<&Funnel::listed>("listed", "On the list now."),
        json::field<&Funnel::active>("active", "Of those, the ones that posted or commented."),
        json::field<&Funnel::engaged>("engaged", "Of those, the ones the user reacted to, reposted or commented on."),
        json::field<&Funnel::responded>("responded",
                                        "Of those, the ones that liked or replied to a comment of the user's."));
  }
};
QV_JSON(Funnel);

struct Comments {
  std::uint32_t commented = 0;
  std::uint32_t responded = 0;

  friend bool operator==(const Comments&, const Comments&) = default;
  static constexpr auto describe() {
    return json::record<Comments>(
        "The leads on the list the user commented on, and how many of them responded.",
        json::field<&Comments::commented>("commented"), json::field<&Comments::responded>("responded"));
  }
};
QV_JSON(Comments);

struct Week {
  std::string start;  // its Sunday, local, "%Y-%m-%d"
  std::uint32_t added = 0;
  std::uint32_t removed = 0;

  friend bool operator==(const Week&, const Week&) = default;
  static constexpr auto describe() {
    return json::record<Week>(
        "One week's growth of the list.",
        json::field<&Week::start>("start", "The week's first day, a Sunday, local, \"%Y-%m-%d\"."),
        json::field<&Week::added>("added", "Leads added that week, those since removed included."),
        json::field<&Week::removed>("removed",
                                    "Leads removed that week and not added back: adding a lead back clears when it "
                                    "was removed."));
  }
};
QV_JSON(Week);

struct Leads {
  Funnel funnel;
  Comments comments;
  std::vector<Week> weeks;

  friend bool operator==(const Leads&, const Leads&) = default;
  static constexpr auto describe() {
    return json::record<Leads>(
        "The list of leads, counted over the days asked for; only the leads on the list now count in the funnel "
        "and the comments.",
        json::field<&Leads::funnel>("funnel", "The list narrowed step by step."),
        json::field<&Leads::comments>("comments", "The leads the user commented on, and how many responded."),
        json::field<&Leads::weeks>("weeks", "Oldest first; this week, so far, last."));
  }
};
QV_JSON(Leads);

// One band of the stage flow; read from the server's facts with the members it is written with.
struct StageMoveCount {
  std::optional<stages::stage::Stage> from_stage;  // none: the lead had no stage when the window began
  stages::stage::Stage to_stage{};
  std::uint32_t leads = 0;

  friend bool operator==(const StageMoveCount&, const StageMoveCount&) = default;
  static constexpr auto describe() {
    return json::record<StageMoveCount>(
        "How many of the user's leads were in one stage when the days asked for began and are in another, or "
        "the same, now.",
        json::field<&StageMoveCount::from_stage>("fromStage",
                                                 "The stage then; null for leads that had no stage yet."),
        json::field<&StageMoveCount::to_stage>("toStage", "The stage now."),
        json::field<&StageMoveCount::leads>("leads", "How many leads made that move, those that stayed included."));
  }
};
QV_JSON(StageMoveCount);

struct Analytics {
  std::vector<Day> days;
  Leads leads;
  priority::Tiers tiers;
  std::vector<StageMoveCount> stage_moves;

  friend bool operator==(const Analytics&, const Analytics&) = default;
  static constexpr auto describe() {
    return json::record<Analytics>(
        "How engagement went day by day, and how the list of leads did over the same days.",
        json::field<&Analytics::days>("days", "One entry per local day asked for, oldest first, today last."),
        json::field<&Analytics::leads>("leads", "The list of leads over the same days."),
        json::field<&Analytics::tiers>(
            "tiers", "The leads on the list now in each tier, as a run would order them now: fresh (never checked), "
                     "active (posted in the last 14 days), quiet (15 to 60 days), dormant (older or never)."),
        json::field<&Analytics::stage_moves>(
            "stageMoves", "The user's leads counted by the stage each was in when the days began and the stage it "
                          "is in now, those that stayed in one stage included: the stage flow."));
  }
};
QV_JSON(Analytics);

// One period of the cost analytics: a day, a week from Sunday or a month from its 1st.
struct Period {
  std::string start;  // the period's first local day, "%Y-%m-%d"
  double spent_usd = 0;
  std::uint32_t checked = 0;
  std::uint32_t active = 0;
  std::uint32_t responded = 0;
  std::optional<double> per_active_usd;
  std::optional<double> per_responded_usd;
  double silent_usd = 0;

  friend bool operator==(const Period&, const Period&) = default;
  static constexpr auto describe() {
    return json::record<Period>(
        "One period's costs.",
        json::field<&Period::start>("start",
                                    "The period's first local day: the day itself, the week's Sunday or the month's "
                                    "1st, \"%Y-%m-%d\"."),
        json::field<&Period::spent_usd>("spentUsd", "In US dollars."),
        json::field<&Period::checked>("checked", "Leads checked in the period."),
        json::field<&Period::active>("active", "Leads that posted or commented in the period."),
        json::field<&Period::responded>("responded", "Leads that liked or replied to the user's comment in the period."),
        json::field<&Period::per_active_usd>("perActiveUsd", "`spentUsd` divided by `active`; null when `active` is 0.")
            .required(),
        json::field<&Period::per_responded_usd>("perRespondedUsd",
                                                "`spentUsd` divided by `responded`; null when `responded` is 0.")
            .required(),
        json::field<&Period::silent_usd>("silentUsd",
                                         "The part of `spentUsd` that went on checking leads that were not active."));
  }
};
QV_JSON(Period);

// The API server's facts of a window.

// One activity collected since the window began, and what became of it.
struct Collected {
  std::int64_t at = 0;
  std::optional<proposals::Status> proposal;
  bool commented = false;
  bool engaged = false;
  bool scheduled = false;
  bool settled = false;

  friend bool operator==(const Collected&, const Collected&) = default;
  static constexpr auto describe() {
    return json::record<Collected>(
        "One activity collected since the window began.",
        json::field<&Collected::at>("at", "When it was collected, in milliseconds since 1970."),
        json::field<&Collected::proposal>("proposal", "The status of its proposal; null for none."),
        json::field<&Collected::commented>("commented"), json::field<&Collected::engaged>("engaged"),
        json::field<&Collected::scheduled>("scheduled"), json::field<&Collected::settled>("settled"));
  }
};
QV_JSON(Collected);

// One lead, on the list or removed, with four flags over the window.
struct Standing {
  std::int64_t added_at = 0;
  std::optional<std::int64_t> removed_at;  // none while it is on the list
  bool active = false;
  bool engaged = false;
  bool commented = false;
  bool responded = false;

  friend bool operator==(const Standing&, const Standing&) = default;
  static constexpr auto describe() {
    return json::record<Standing>(
        "One lead of the window.", json::field<&Standing::added_at>("addedAt"),
        json::field<&Standing::removed_at>("removedAt"), json::field<&Standing::active>("active"),
        json::field<&Standing::engaged>("engaged"), json::field<&Standing::commented>("commented"),
        json::field<&Standing::responded>("responded"))
        .named("EngagementStanding");
  }
};
QV_JSON(Standing);

struct EngagementFacts {
  std::vector<Collected> collected;
  std::vector<Standing> standings;
  std::vector<StageMoveCount> stage_moves;

  static constexpr auto describe() {
    return json::record<EngagementFacts>(
        "What the API server answers for an engagement window.",
        json::field<&EngagementFacts::collected>("collected"), json::field<&EngagementFacts::standings>("standings"),
        json::field<&EngagementFacts::stage_moves>("stageMoves").or_default());
  }
};
QV_JSON(EngagementFacts);

}  // namespace quorvel::core::analytics
