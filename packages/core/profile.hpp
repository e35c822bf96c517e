#pragma once
// A lead's profile: where it stands in run order, what it posted and commented, what the user did
// with it, how the lead answered, its posts and comments by local day and by importance, the ways
// they went, and what checking it cost. The figures are computed here from the review cards of
// all the lead's activities; the profile owns all its parts.
//
// A post or comment is an activity of kind "post" or "comment"; the lead's own reactions count
// only in `engaged` and in the counts of the user's engagements and of the lead's responses. An
// engagement still standing is one without `undoneAt`; a response by the lead is one whose
// `byLead` is true. Every count stops at 4294967295 instead of wrapping.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/json/record.hpp"
#include "core/leads.hpp"
#include "core/priority.hpp"
#include "core/review.hpp"

namespace date {
class time_zone;
}

namespace quorvel::core::profile {

// The calendar covers this many weeks starting on Sundays, the current one last.
inline constexpr std::uint32_t WEEKS = 53;

struct Standing {
  priority::Tier tier{};
  priority::Band band{};
  std::uint32_t place = 0;
  std::uint32_t of = 0;
  std::optional<std::int64_t> checked_at;
  std::optional<std::int64_t> posted_at;

  friend bool operator==(const Standing&, const Standing&) = default;
  static constexpr auto describe() {
    return json::record<Standing>(
        "Where the lead stands in the order a run checks leads.", json::field<&Standing::tier>("tier"),
        json::field<&Standing::band>("band"),
        json::field<&Standing::place>("place", "Its place in the order a run would check the leads now, from 1, of `of`."),
        json::field<&Standing::of>("of"),
        json::field<&Standing::checked_at>("checkedAt",
                                           "When its posts were last checked successfully, in milliseconds; `None` if "
                                           "never."),
        json::field<&Standing::posted_at>("postedAt",
                                          "When its latest post collected was posted, in milliseconds; `None` if none."))
        // The account's standing holds the bare name among the page's definitions.
        .named("ProfileStanding");
  }
};
QV_JSON(Standing);

struct Summary {
  std::uint32_t posts = 0;
  std::uint32_t comments = 0;
  std::uint32_t engaged = 0;
  std::uint32_t your_comments = 0;
  std::uint32_t your_reactions = 0;
  std::uint32_t your_reposts = 0;
  std::uint32_t likes = 0;
  std::uint32_t replies = 0;
  std::uint32_t answered = 0;

  friend bool operator==(const Summary&, const Summary&) = default;
  static constexpr auto describe() {
    return json::record<Summary>(
        "What the lead did, what the user did with it, and how the lead answered.",
        json::field<&Summary::posts>("posts"), json::field<&Summary::comments>("comments"),
        json::field<&Summary::engaged>(
            "engaged",
            "Its activities the user commented on, reacted to (a reaction taken back left out) or\nreposted."),
        json::field<&Summary::your_comments>("yourComments"), json::field<&Summary::your_reactions>("yourReactions"),
        json::field<&Summary::your_reposts>("yourReposts"),
        json::field<&Summary::likes>("likes", "The lead's own likes and replies to the user's comments."),
        json::field<&Summary::replies>("replies"),
        json::field<&Summary::answered>("answered",
                                        "The user's comments the lead liked or replied to, at least once each."));
  }
};
QV_JSON(Summary);

struct Day {
  std::string date;
  std::uint32_t posts = 0;
  std::uint32_t comments = 0;

  friend bool operator==(const Day&, const Day&) = default;
  static constexpr auto describe() {
    return json::record<Day>("One day of the calendar.",
                             json::field<&Day::date>("date", "The local day, \"2026-10-12\"."),
                             json::field<&Day::posts>("posts"), json::field<&Day::comments>("comments"));
  }
};
QV_JSON(Day);

struct Calendar {
  std::string first;
  std::string today;
  std::vector<Day> days;

  friend bool operator==(const Calendar&, const Calendar&) = default;
  static constexpr auto describe() {
    return json::record<Calendar>(
        "The lead's posts and comments by local day, over the calendar's weeks.",
        json::field<&Calendar::first>("first",
                                      "Its first day, a Sunday [`WEEKS`] - 1 weeks before this week's: \"2025-10-19\"."),
        json::field<&Calendar::today>("today", "Its last day, today: \"2026-10-21\"."),
        json::field<&Calendar::days>(
            "days", "The days with at least one post or comment, the earliest first; the others had none."));
  }
};
QV_JSON(Calendar);

struct Shares {
  std::uint32_t high = 0;
  std::uint32_t medium = 0;
  std::uint32_t low = 0;
  std::uint32_t unjudged = 0;

  friend bool operator==(const Shares&, const Shares&) = default;
  static constexpr auto describe() {
    return json::record<Shares>(
        "The lead's posts and comments by the importance Claude judged them of.", json::field<&Shares::high>("high"),
        json::field<&Shares::medium>("medium"), json::field<&Shares::low>("low"),
        json::field<&Shares::unjudged>("unjudged",
                                       "Not judged yet: no proposal written for it, or one written before importance "
                                       "existed."));
  }
};
QV_JSON(Shares);

// The enumerations compare in the order of their words, which is the order of the paths.
enum class Level : std::uint8_t { high, medium, low, unjudged };
constexpr auto describe(Level) {
  using enum Level;
  return json::enumeration<Level>("", json::word(high, "high"), json::word(medium, "medium"), json::word(low, "low"),
                                   json::word(unjudged, "unjudged"));
}
QV_JSON(Level);

enum class Move : std::uint8_t { commented, reacted, nothing };
constexpr auto describe(Move) {
  using enum Move;
  return json::enumeration<Move>("", json::word(commented, "commented"), json::word(reacted, "reacted"),
                                 json::word(nothing, "nothing"));
}
QV_JSON(Move);

enum class Outcome : std::uint8_t { answered, unanswered };
constexpr auto describe(Outcome) {
  using enum Outcome;
  return json::enumeration<Outcome>("", json::word(answered, "answered"), json::word(unanswered, "unanswered"));
}
QV_JSON(Outcome);

struct Path {
  Level level{};
  Move you{};
  std::optional<Outcome> they;
  std::uint32_t activities = 0;

  friend bool operator==(const Path&, const Path&) = default;
  static constexpr auto describe() {
    return json::record<Path>(
        "One way a post or comment of the lead's went, and how many went that way: how important\n"
        "Claude judged it, what the user did with it, and, once the user commented, whether the lead\n"
        "answered.",
        json::field<&Path::level>("level"), json::field<&Path::you>("you"),
        json::field<&Path::they>("they", "`None` when the user did not comment: only a comment can be liked or replied "
                                         "to."),
        json::field<&Path::activities>("activities"));
  }
};
QV_JSON(Path);

// Read from the API server's answer: both members required, others ignored.
struct Cost {
  double usd = 0;
  std::uint32_t checks = 0;

  friend bool operator==(const Cost&, const Cost&) = default;
  static constexpr auto describe() {
    return json::record<Cost>("What checking the lead cost on Apify, as the API sums it (`GET /leads/<id>/cost`).",
                              json::field<&Cost::usd>("usd", "In US dollars."),
                              json::field<&Cost::checks>("checks", "The checks Apify gave a cost for."));
  }
};
QV_JSON(Cost);

struct Profile {
  leads::Lead lead;
  std::optional<Standing> standing;
  Summary summary;
  Calendar calendar;
  Shares importance;
  std::vector<Path> paths;
  Cost cost;

  friend bool operator==(const Profile&, const Profile&) = default;
  static constexpr auto describe() {
    return json::record<Profile>(
        "A lead's profile. See the module's doc for what each part counts.", json::field<&Profile::lead>("lead"),
        json::field<&Profile::standing>("standing"), json::field<&Profile::summary>("summary"),
        json::field<&Profile::calendar>("calendar"), json::field<&Profile::importance>("importance"),
        json::field<&Profile::paths>("paths",
                                     "Their posts and comments by the way each went, ordered by level, then what the "
                                     "user did,\nthen how the lead answered (see [`paths`])."),
        json::field<&Profile::cost>("cost"));
  }
};
QV_JSON(Profile);

// A local calendar date.
struct Date {
  std::int32_t year = 0;
  std::uint32_t month = 0;  // 1 to 12
  std::uint32_t day = 0;    // 1 to 31
  friend auto operator<=>(const Date&, const Date&) = default;
};

// The local day of a time in milliseconds since 1970, cut to the whole second at or below it; in
// UTC without a zone; none when no calendar date holds it.
std::optional<Date> local_day(std::int64_t ms, const date::time_zone* zone);

// The lead's place among the entries, none when it is not among them (ids compared byte for byte).
std::optional<Standing> standing(std::span<const priority::RunOrderEntry> entries, const std::string& lead_id);
Summary summary(std::span<const review::ActivityCard> cards);
// Local days in the given zone, in UTC without one.
Calendar calendar(std::span<const review::ActivityCard> cards, Date today, const date::time_zone* zone);
Shares shares(std::span<const review::ActivityCard> cards);
std::vector<Path> paths(std::span<const review::ActivityCard> cards);

}  // namespace quorvel::core::profile
