/*
 * Describes page visits in both directions. A SentVisit goes to the API, which answers a batch
 * with Recorded; a MemberVisits comes back with counts, limits and levels already worked out. Each
 * type has a describe() that fixes its JSON names, a static member for the records and a free
 * function for the enumerations, which cannot have members. The host check and the prefix at the
 * end concern the addresses that are opened; the prefix is the narrower of the two, as it takes
 * only the www host over https.
 */
#pragma once
// The LinkedIn pages a member's account viewed, counted per period by the API server and weighed
// against the limits of the member's plan. The application passes them on as answered.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.hpp"
#include "core/stages/ids.hpp"

namespace quorvel::core::visits {

// Who opened the page: the application on the member's behalf, or the member browsing.
enum class VisitSource : std::uint8_t { quorvel, own };
// Only the type of the argument matters, as it selects the overload; its value is not used.
constexpr auto describe(VisitSource) {
  using enum VisitSource;
  // Inside this function `quorvel` means the enumerator, not the namespace. A new enumerator needs
  // a word here as well, since the JSON words are listed by hand.
  return json::enumeration<VisitSource>("", json::word(quorvel, "quorvel"), json::word(own, "own"));
}
QV_JSON(VisitSource);

// Limits and levels concern profiles only; the other kinds are just counted. `profile` comes first
// and is thus what a value-initialised VisitKind holds.
enum class VisitKind : std::uint8_t { profile, post, company, search, feed, messaging, other };
constexpr auto describe(VisitKind) {
  using enum VisitKind;
  return json::enumeration<VisitKind>("", json::word(profile, "profile"), json::word(post, "post"),
                                      json::word(company, "company"), json::word(search, "search"),
                                      json::word(feed, "feed"), json::word(messaging, "messaging"),
                                      json::word(other, "other"));
}
QV_JSON(VisitKind);

// No plan picked weighs the member as free.
enum class LinkedinPlan : std::uint8_t { free, premium, sales_navigator };
constexpr auto describe(LinkedinPlan) {
  using enum LinkedinPlan;
  // The JSON word has a hyphen where the enumerator has an underscore, so the one cannot be
  // derived from the other by name.
  return json::enumeration<LinkedinPlan>("", json::word(free, "free"), json::word(premium, "premium"),
                                         json::word(sales_navigator, "sales-navigator"));
}
QV_JSON(LinkedinPlan);

// Below 80% of the limit, from 80%, from 100%; in this order, worst last.
enum class Level : std::uint8_t { calm, near, over };
constexpr auto describe(Level) {
  using enum Level;
  // With a limit of 200, 159 profiles are calm, 160 are near and 200 are over. Putting a new level
  // anywhere but in its order of severity would break comparisons by value.
  return json::enumeration<Level>("", json::word(calm, "calm"), json::word(near, "near"), json::word(over, "over"));
}
QV_JSON(Level);

// The two counts are kept apart and no total is stored; whoever needs one must add them.
struct SourceCounts {
  std::uint32_t quorvel = 0;
  std::uint32_t own = 0;

  static constexpr auto describe() {
    return json::record<SourceCounts>("How many profiles were viewed from each source.",
                                      json::field<&SourceCounts::quorvel>("quorvel", "The profiles Quorvel opened."),
                                      json::field<&SourceCounts::own>("own", "The profiles the member browsed to themselves."));
  }
};
QV_JSON(SourceCounts);

// The periods are those of VisitLimits, reaching back 24 hours, 7 days and 30 days. The day's
// count may therefore differ from the last entry of MemberVisits::days, which covers a calendar
// date.
struct ProfileCounts {
  SourceCounts day;
  SourceCounts week;
  SourceCounts month;

  static constexpr auto describe() {
    return json::record<ProfileCounts>("How many profiles were viewed in each period, from each source.",
                                       json::field<&ProfileCounts::day>("day"), json::field<&ProfileCounts::week>("week"),
                                       json::field<&ProfileCounts::month>("month"));
  }
};
QV_JSON(ProfileCounts);

struct VisitLimits {
  // An empty value is the only way to say there is no limit. Zero does not mean that, as limits
  // start at 1.
  std::optional<std::uint32_t> day;
  std::optional<std::uint32_t> week;
  std::optional<std::uint32_t> month;

  // The record is closed, so a misspelt period such as "dya" is refused instead of being passed
  // over unnoticed.
  static constexpr auto describe() {
    return json::record<VisitLimits>(
               "The most profiles a member may view in each period before Quorvel warns them.\n\n"
               "Each limit is a whole number from 1 upwards, with no ceiling: it may go past what the plan\n"
               "suggests for a day. `null` in JSON means no limit, and that period never warns. A Premium\n"
               "member's limits with no monthly warning:\n\n```json\n"
               R"({ "day": 200, "week": 1000, "month": null })"
               "\n```",
               json::field<&VisitLimits::day>("day", "The most profiles in the last 24 hours, or null for no warning."),
               json::field<&VisitLimits::week>("week", "The most profiles in the last 7 days, or null for no warning."),
               json::field<&VisitLimits::month>("month", "The most profiles in the last 30 days, or null for no warning."))
        .closed();
  }
};
QV_JSON(VisitLimits);

struct VisitLevels {
  // The braces start each level at `calm`, the first enumerator; without them a fresh object would
  // hold undefined values.
  Level day{};
  Level week{};
  Level month{};
  // Must agree with the three above, being the greatest of them in the order of Level: near, calm
  // and calm give near. It arrives with them and is not worked out here.
  Level worst{};

  static constexpr auto describe() {
    return json::record<VisitLevels>(
        "Where each period's count stands against its limit, and the worst of the three, which\n"
        "decides the colour of the side panel's ring.",
        json::field<&VisitLevels::day>("day"), json::field<&VisitLevels::week>("week"),
        json::field<&VisitLevels::month>("month"), json::field<&VisitLevels::worst>("worst"));
  }
};
QV_JSON(VisitLevels);

// These counts have no limit and no level; they are only shown beside the profiles.
struct PartCounts {
  std::uint32_t comments = 0;
  std::uint32_t reactions = 0;

  static constexpr auto describe() {
    return json::record<PartCounts>(
        "How many comments and reactions a member made on LinkedIn in one period, on their leads'\n"
        "posts and comments, as the engagements record them: their replies count as comments, a\n"
        "reaction taken back counts for nothing, and reposts are not counted.",
        json::field<&PartCounts::comments>("comments"), json::field<&PartCounts::reactions>("reactions"));
  }
};
QV_JSON(PartCounts);

// All zero is also what a member's visits hold when the server sends no engagements.
struct EngagementCounts {
  // The periods overlap, so they must not be added up. With 4 comments in the day and 18 in the
  // week, 14 are from the week's earlier days.
  PartCounts day;
  PartCounts week;
  PartCounts month;

  static constexpr auto describe() {
    return json::record<EngagementCounts>(
        "The comments and reactions in each period: a comment of the day is also counted in the\n"
        "week and the month.\n\n```json\n"
        R"({ "day": { "comments": 4, "reactions": 12 }, "week": { "comments": 18, "reactions": 60 }, )"
        R"("month": { "comments": 41, "reactions": 130 } })"
        "\n```",
        json::field<&EngagementCounts::day>("day"), json::field<&EngagementCounts::week>("week"),
        json::field<&EngagementCounts::month>("month"));
  }
};
QV_JSON(EngagementCounts);

// One row stands for one pair of source and kind, so searches by the member and searches by
// Quorvel are two rows.
struct VisitCountsOfKind {
  VisitSource source{};
  VisitKind kind{};
  // The periods overlap here too: a day of 90 and a week of 410 mean 320 visits in the week before
  // the last day.
  std::uint32_t day = 0;
  std::uint32_t week = 0;
  std::uint32_t month = 0;

  static constexpr auto describe() {
    return json::record<VisitCountsOfKind>(
        "The visits of one kind from one source in each period: a visit counted in the day is also\n"
        "counted in the week and the month.\n\n```json\n"
        R"({ "source": "quorvel", "kind": "profile", "day": 90, "week": 410, "month": 1520 })"
        "\n```",
        json::field<&VisitCountsOfKind::source>("source"), json::field<&VisitCountsOfKind::kind>("kind"),
        json::field<&VisitCountsOfKind::day>("day"), json::field<&VisitCountsOfKind::week>("week"),
        json::field<&VisitCountsOfKind::month>("month"));
  }
};
QV_JSON(VisitCountsOfKind);

// Unlike the period counts, these do not overlap: a profile view belongs to one date, so days can
// be added together.
struct DayProfileCounts {
  std::string date;
  std::uint32_t quorvel = 0;
  std::uint32_t own = 0;

  static constexpr auto describe() {
    return json::record<DayProfileCounts>(
        "One day of the 30-day chart: its date in the member's time zone, and the profiles viewed\n"
        "from each source that day.",
        json::field<&DayProfileCounts::date>("date", R"(The local date, such as "2026-11-22".)"),
        json::field<&DayProfileCounts::quorvel>("quorvel"), json::field<&DayProfileCounts::own>("own"));
  }
};
QV_JSON(DayProfileCounts);

// What the API server answers of one member's visits; the application checks its shape and passes it
// on, computing nothing. Only `limits` refuses members it does not name.
struct MemberVisits {
  // Empty is kept apart from `free`, though both are weighed alike, so that a member who has not
  // picked a plan can still be told from one who picked the free one.
  std::optional<LinkedinPlan> plan;
  ProfileCounts profiles;
  VisitLimits limits;
  VisitLevels levels;
  // Profile visits appear here as well as in `profiles`, so adding the two would count them twice.
  std::vector<VisitCountsOfKind> by_kind;
  std::vector<DayProfileCounts> days;
  EngagementCounts engagements;

  // Only `engagements` has a default: an answer without it is still read, with zeros in its place.
  static constexpr auto describe() {
    return json::record<MemberVisits>(
        "A member's visits, as the API answers them (`GET …/me/visits`, `GET …/members/<user>/visits`)\n"
        "and the app passes them on to its window and to Claude.\n\n```json\n"
        R"({ "plan": "premium", "profiles": { "day": { "quorvel": 90, "own": 44 }, "week": { … }, "month": { … } },)"
        "\n"
        R"(  "limits": { "day": 200, "week": 1000, "month": 3400 },)"
        "\n"
        R"(  "levels": { "day": "near", "week": "calm", "month": "calm", "worst": "near" },)"
        "\n"
        R"(  "byKind": [{ "source": "own", "kind": "search", "day": 12, "week": 40, "month": 90 }],)"
        "\n"
        R"(  "days": [{ "date": "2026-10-24", "quorvel": 0, "own": 3 }, …],)"
        "\n"
        R"(  "engagements": { "day": { "comments": 4, "reactions": 12 }, "week": { … }, "month": { … } } })"
        "\n```",
        json::field<&MemberVisits::plan>("plan", "The plan they picked; null weighs them against `free`'s limits."),
        json::field<&MemberVisits::profiles>("profiles"), json::field<&MemberVisits::limits>("limits"),
        json::field<&MemberVisits::levels>("levels"),
        json::field<&MemberVisits::by_kind>("byKind", "Every kind's counts, profiles included, for the breakdown."),
        json::field<&MemberVisits::days>("days", "The last 30 days, oldest first, today last."),
        json::field<&MemberVisits::engagements>(
            "engagements",
            "The comments and reactions they made in each period, shown beside the profiles; all\n"
            "zero from an API that sends none yet (`default`).")
            .or_default());
  }
};
QV_JSON(MemberVisits);

// Where in Quorvel a page was opened from: the extension's side panel, the window, or the agent's
// messages.
enum class VisitOrigin : std::uint8_t { panel, window, agent };
constexpr auto describe(VisitOrigin) {
  using enum VisitOrigin;
  // There is no word for the member's own browsing; SentVisit leaves the origin empty for that.
  return json::enumeration<VisitOrigin>("", json::word(panel, "panel"), json::word(window, "window"),
                                        json::word(agent, "agent"));
}
QV_JSON(VisitOrigin);

// One visit as the API receives it; the extension's are passed on untouched, so the reader is strict.
struct SentVisit {
  // The id must be made once and kept for every repeat. A new one for the same visit would make it
  // count again.
  ids::VisitId id;
  std::string url;
  VisitSource source{};
  // Goes with the source: set for `quorvel`, empty for `own`. The types do not tie the two
  // together, so whoever fills them must.
  std::optional<VisitOrigin> origin;
  // Milliseconds need the 64 bits: a value such as 1795348800000 is far beyond what 32 bits hold.
  std::int64_t visited_at = 0;

  // Closed, so a visit with a member not named here is refused rather than passed on with that
  // member lost.
  static constexpr auto describe() {
    return json::record<SentVisit>(
               "A visit as the extension records it, passed on to the API as it is; or one the window\n"
               "opened, as `record_open` makes it.\n\n```json\n"
               R"({ "id": "6f1c3a2e-…", "url": "https://www.linkedin.com/in/mira-tovaldsen", "source": "quorvel", )"
               R"("origin": "window", "visitedAt": 1795348800000 })"
               "\n```",
               json::field<&SentVisit::id>("id", "The UUID made for it, so sending it twice records it once."),
               json::field<&SentVisit::url>("url", "The page's address, as Chrome loaded it."),
               json::field<&SentVisit::source>(
                   "source",
                   "`quorvel` for a page the extension or the window opened for Quorvel, `own` for the\n"
                   "member's browsing."),
               json::field<&SentVisit::origin>(
                   "origin",
                   "Where in Quorvel the page was opened from: `panel`, `window` or `agent`; null for the\n"
                   "member's own visits."),
               json::field<&SentVisit::visited_at>(
                   "visitedAt", "When Chrome loaded the page, or the window opened it, in milliseconds since 1970."))
        .closed();
  }
};
QV_JSON(SentVisit);

// The API's answer to one batch of visits: how many it had not held yet under their ids.
struct Recorded {
  // When 5 visits are sent and 2 are already held, this is 3. Sending the same batch again gives
  // 0, which is a normal answer and not a failure.
  std::uint64_t recorded = 0;

  static constexpr auto describe() { return json::record<Recorded>("", json::field<&Recorded::recorded>("recorded")); }
};
QV_JSON(Recorded);

// The page addresses opened for the member that count as LinkedIn visits: the domain itself, its
// www host, or a country host of two or three lower-case letters. The host is the URL parser's,
// already lower-cased.
inline constexpr std::string_view linkedin_domain = "linkedin.com";
// Takes the bare host, without scheme, port or path: "linkedin.com:443" does not match, nor does
// "LinkedIn.com", since nothing is lower-cased here. An empty host gives false.
bool is_linkedin_host(std::string_view host);

// What a window link to LinkedIn begins with, byte for byte.
inline constexpr std::string_view linkedin_prefix = "https://www.linkedin.com/";

}  // namespace quorvel::core::visits
