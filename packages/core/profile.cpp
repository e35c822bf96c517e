/*
 * Computes the parts of a lead's profile from its review cards and the run-order entries. The
 * functions share no state and can be called in any order, though standing needs its entries
 * already in run order and calendar needs today in the same zone it is given. Calendar, shares and
 * paths look at posts and comments alone, while summary also counts engagements and responses on
 * other activities. Counts go through add_one or count_of, which stop at the largest 32-bit value.
 */
#include "core/profile.hpp"

#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <variant>

#include <date/date.h>
#include <date/tz.h>

#include "core/json/codec.hpp"

namespace quorvel::core::profile {

QV_JSON_DEFINE(Standing)
QV_JSON_DEFINE(Summary)
QV_JSON_DEFINE(Day)
QV_JSON_DEFINE(Calendar)
QV_JSON_DEFINE(Shares)
QV_JSON_DEFINE(Level)
QV_JSON_DEFINE(Move)
QV_JSON_DEFINE(Outcome)
QV_JSON_DEFINE(Path)
QV_JSON_DEFINE(Cost)
QV_JSON_DEFINE(Profile)

}  // namespace quorvel::core::profile

namespace quorvel::core::profile {

namespace {

using activities::Kind;
using review::ActivityCard;

constexpr std::uint32_t most = std::numeric_limits<std::uint32_t>::max();

void add_one(std::uint32_t& count) {
  if (count < most) ++count;
}

std::uint32_t count_of(std::size_t n) { return n > most ? most : static_cast<std::uint32_t>(n); }

// Shares and paths both filter with this, so for the same cards their counts add up to the same
// total, as long as none has reached its limit.
bool post_or_comment(const ActivityCard& card) {
  return card.activity.kind == Kind::post || card.activity.kind == Kind::comment;
}

bool standing_still(const engagements::Engagement& engagement) { return !engagement.undone_at.has_value(); }

// With from_days this turns a date into a day count and back, so weeks can be subtracted without
// handling month lengths. The date must be a real one.
date::sys_days to_days(Date d) {
  return date::sys_days(date::year{d.year} / date::month{d.month} / date::day{d.day});
}

Date from_days(date::sys_days days) {
  const date::year_month_day ymd(days);
  return {static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day())};
}

// Month and day are padded with zeros, so 7 March 2026 gives 2026-03-07.
std::string written(Date d) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", d.year, d.month, d.day);
  return text;
}

}  // namespace

std::optional<Date> local_day(std::int64_t ms, const date::time_zone* zone) {
  using namespace std::chrono;
  // Floor division: a time before 1970 falls on the second at or below it.
  std::int64_t secs = ms / 1000;
  // Division rounds towards zero, so -1 ms gives second 0 with remainder -1 and is moved to -1, in
  // 1969. At -1000 ms the remainder is 0 and -1 is already right.
  if (ms % 1000 < 0) --secs;
  // The dates a calendar holds, with a day's margin for the zone's offset.
  static const std::int64_t lowest =
      duration_cast<seconds>((date::sys_days(date::year{-32767} / 1 / 2)).time_since_epoch()).count();
  static const std::int64_t highest =
      duration_cast<seconds>((date::sys_days(date::year{32767} / 12 / 30)).time_since_epoch()).count();
  // This has to come before the conversion: date::year holds -32767 to 32767, and a time beyond
  // that would give a wrong date rather than an error.
  if (secs < lowest || secs > highest) return std::nullopt;
  const date::sys_seconds instant{seconds(secs)};
  try {
    if (!zone) return from_days(date::floor<date::days>(instant));
    const auto local = zone->to_local(instant);
    // The local day count is relabelled as a system day without being shifted again, because
    // from_days takes that type.
    return from_days(date::sys_days(date::floor<date::days>(local).time_since_epoch()));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<Standing> standing(std::span<const priority::RunOrderEntry> entries, const std::string& lead_id) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& entry = entries[i];
    if (entry.lead_id != lead_id) continue;
    // The place is the index plus one: the first of 900 entries is 1 of 900.
    return Standing{entry.tier,         entry.band,        count_of(i + 1), count_of(entries.size()),
                    entry.checked_at, entry.posted_at};
  }
  return std::nullopt;
}

Summary summary(std::span<const ActivityCard> cards) {
  Summary out;
  // Holds engagement ids, so a comment the lead both liked and replied to adds one to likes, one
  // to replies and one to answered.
  std::set<std::string> answered;
  for (const auto& card : cards) {
    if (card.activity.kind == Kind::post) add_one(out.posts);
    if (card.activity.kind == Kind::comment) add_one(out.comments);
    // Set by the first engagement still standing, so a card with a reaction and a comment counts
    // once in engaged. Responses below are counted even when the engagement they answer was
    // undone.
    bool engaged = false;
    for (const auto& engagement : card.engagements) {
      if (!standing_still(engagement)) continue;
      engaged = true;
      if (std::holds_alternative<engagements::Reacted>(engagement.content)) add_one(out.your_reactions);
      if (std::holds_alternative<engagements::Reposted>(engagement.content)) add_one(out.your_reposts);
      if (std::holds_alternative<engagements::Commented>(engagement.content)) add_one(out.your_comments);
    }
    if (engaged) add_one(out.engaged);
    for (const auto& response : card.responses) {
      if (!response.by_lead) continue;
      if (std::holds_alternative<responses::Reacted>(response.content)) add_one(out.likes);
      if (std::holds_alternative<responses::Replied>(response.content)) add_one(out.replies);
      answered.insert(response.engagement_id);
    }
  }
  out.answered = count_of(answered.size());
  return out;
}

Calendar calendar(std::span<const ActivityCard> cards, Date today, const date::time_zone* zone) {
  const auto today_days = to_days(today);
  const date::weekday weekday(today_days);
  // c_encoding counts from Sunday, so a Sunday starts its own week.
  const auto week_start = today_days - date::days(weekday.c_encoding());
  const auto first = week_start - date::days(7 * (WEEKS - 1));
  std::map<date::sys_days, Day> days;
  for (const auto& card : cards) {
    if (!post_or_comment(card)) continue;
    // An activity without a known time of its own is placed on the day its record was created.
    const auto at = card.activity.occurred_at.value_or(card.activity.created_at);
    const auto local = local_day(at, zone);
    if (!local) continue;
    const auto day = to_days(*local);
    if (day < first || day > today_days) continue;
    // The lookup creates the day if it is new, so it must follow the checks above: a day in the
    // map has at least one count. The map also keeps the days in date order for the output.
    auto& entry = days[day];
    if (card.activity.kind == Kind::post) add_one(entry.posts);
    else add_one(entry.comments);
  }
  Calendar out{written(from_days(first)), written(today), {}};
  for (auto& [day, entry] : days) {
    entry.date = written(from_days(day));
    out.days.push_back(std::move(entry));
  }
  return out;
}

Shares shares(std::span<const ActivityCard> cards) {
  Shares out;
  for (const auto& card : cards) {
    if (!post_or_comment(card)) continue;
    const auto& importance = card.activity.importance;
    if (!importance) add_one(out.unjudged);
    else if (*importance == activities::Importance::high) add_one(out.high);
    else if (*importance == activities::Importance::medium) add_one(out.medium);
    else add_one(out.low);
  }
  return out;
}

std::vector<Path> paths(std::span<const ActivityCard> cards) {
  using Key = std::tuple<Level, Move, std::optional<Outcome>>;
  // The tuple's order is the order of the result: level, then move, then outcome, each by the
  // position of its word in the enumeration.
  std::map<Key, std::uint32_t> counts;
  for (const auto& card : cards) {
    if (!post_or_comment(card)) continue;
    Level level = Level::unjudged;
    if (const auto& importance = card.activity.importance) {
      level = *importance == activities::Importance::high     ? Level::high
              : *importance == activities::Importance::medium ? Level::medium
                                                              : Level::low;
    }
    // A comment taken back still went out: the lead may have answered it meanwhile.
    std::set<std::string> comments;
    bool standing_engagement = false;
    for (const auto& engagement : card.engagements) {
      if (std::holds_alternative<engagements::Commented>(engagement.content)) comments.insert(engagement.id);
      if (standing_still(engagement)) standing_engagement = true;
    }
    Move you = Move::nothing;
    std::optional<Outcome> they;
    // A comment outranks any other engagement. With a comment taken back, a standing reaction and
    // the lead's reply to that comment, the path is commented and answered; with just a reaction
    // taken back it is nothing.
    if (!comments.empty()) {
      you = Move::commented;
      they = Outcome::unanswered;
      // The response must point at one of the comments gathered above; one tied to another
      // engagement leaves the outcome unanswered.
      for (const auto& response : card.responses)
        if (response.by_lead && comments.contains(response.engagement_id)) they = Outcome::answered;
    } else if (standing_engagement) {
      // A repost still standing lands here too, as this covers any engagement other than a
      // comment.
      you = Move::reacted;
    }
    add_one(counts[Key{level, you, they}]);
  }
  std::vector<Path> out;
  out.reserve(counts.size());
  for (const auto& [key, count] : counts) out.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key), count});
  return out;
}

}  // namespace quorvel::core::profile
