/*
 * Tests the profile records and the functions that compute their figures. The first three tests
 * work on JSON: schemas against a golden file, the members a written Profile shows, and the input
 * a Cost accepts. In figures, card, with and answered build activity cards in memory, which go to
 * summary, shares, paths and calendar for comparison with literal values; local_day and standing
 * are called directly. Card times are offsets from one fixed instant, noon, so results do not
 * depend on the clock.
 */
#include "core/profile.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <date/tz.h>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::profile;

// A change in what schema_for gives for one of these types alters the dumped text, so the golden
// file has to change with it. The added newline is part of the compared text.
TEST(ProfileRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["Profile"] = json::schema_for<Profile>();
  all["Standing"] = json::schema_for<Standing>();
  all["Summary"] = json::schema_for<Summary>();
  all["Calendar"] = json::schema_for<Calendar>();
  all["Day"] = json::schema_for<Day>();
  all["Shares"] = json::schema_for<Shares>();
  all["Path"] = json::schema_for<Path>();
  all["Level"] = json::schema_for<Level>();
  all["Move"] = json::schema_for<Move>();
  all["Outcome"] = json::schema_for<Outcome>();
  all["Cost"] = json::schema_for<Cost>();
  quorvel::testing::expect_golden("packages/core/golden/profile.schemas.json", all.dump(2) + "\n");
}

// Sets only some members, so the untouched ones show how an empty value is written: standing as
// null, days as [], the summary counts as 0. If the writer dropped an unset optional, the key list
// would be one short.
TEST(ProfileRecords, write_every_member_in_order_with_nulls) {
  Profile profile;
  profile.lead.id = "l1";
  profile.lead.linkedin_url = "https://www.linkedin.com/in/ada";
  profile.calendar = {"2025-10-19", "2026-10-21", {}};
  profile.paths.push_back({Level::high, Move::reacted, std::nullopt, 2});
  profile.cost = {0.5, 3};
  auto written = json::Value::parse(json::write_text(profile));
  std::vector<std::string> keys;
  // The expected keys are not in alphabetical order, so Value has to keep the order of the text
  // for this list to match.
  for (auto& [key, value] : written.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"lead", "standing", "summary", "calendar", "importance", "paths", "cost"}));
  EXPECT_TRUE(written["standing"].is_null());
  EXPECT_EQ(written["calendar"].dump(), R"({"first":"2025-10-19","today":"2026-10-21","days":[]})");
  EXPECT_EQ(written["paths"].dump(), R"([{"level":"high","you":"reacted","they":null,"activities":2}])");
  EXPECT_EQ(written["cost"].dump(), R"({"usd":0.5,"checks":3})");
  EXPECT_EQ(written["summary"].dump(),
            R"({"posts":0,"comments":0,"engaged":0,"yourComments":0,"yourReactions":0,"yourReposts":0,"likes":0,"replies":0,"answered":0})");
}

TEST(ProfileRecords, read_a_cost_strictly_ignoring_other_members) {
  struct Case {
    const char* text;
    bool reads;
  };
  // Each refused text breaks one rule: a member missing, a string or null where a number belongs,
  // or a count that is negative, fractional or too large. 4294967296 is 2^32, one more than 32
  // unsigned bits hold. A whole number still reads as usd, as the 2 in the second case shows.
  for (const Case& c : {Case{R"({"usd":1.25,"checks":4,"extra":true})", true}, Case{R"({"usd":2,"checks":0})", true},
                        Case{R"({"usd":1.25})", false}, Case{R"({"checks":4})", false},
                        Case{R"({"usd":"1","checks":4})", false}, Case{R"({"usd":1,"checks":-1})", false},
                        Case{R"({"usd":1,"checks":4294967296})", false}, Case{R"({"usd":1,"checks":1.5})", false},
                        Case{R"({"usd":null,"checks":1})", false}}) {
    auto read = json::read<Cost>(c.text);
    EXPECT_EQ(read.ok(), c.reads) << c.text;
  }
  EXPECT_EQ(json::read<Cost>(R"({"usd":1.25,"checks":4,"extra":true})").value(), (Cost{1.25, 4}));
}

}  // namespace

namespace figures {

using namespace quorvel::core::profile;

namespace activities = quorvel::core::activities;
namespace engagements = quorvel::core::engagements;
namespace responses = quorvel::core::responses;
using quorvel::core::priority::Band;
using quorvel::core::priority::RunOrderEntry;
using quorvel::core::priority::Tier;
using quorvel::core::review::ActivityCard;
using activities::Importance;
using activities::Kind;

constexpr std::int64_t day_ms = 86'400'000;
// 2026-10-21T12:00:00Z, a Wednesday.
constexpr std::int64_t noon = 1'792'584'000'000;

// The defaults give an unjudged card that occurred and was found at noon. Passing nullopt for
// occurred leaves created as the only time on the card, which the calendar test relies on.
ActivityCard card(std::string id, Kind kind, std::optional<Importance> importance = std::nullopt,
                  std::optional<std::int64_t> occurred = noon, std::int64_t created = noon) {
  ActivityCard c;
  c.activity.id = std::move(id);
  c.activity.kind = kind;
  c.activity.importance = importance;
  c.activity.occurred_at = occurred;
  c.activity.created_at = created;
  return c;
}

enum class Did { reaction, repost, comment };

// Takes the card by value and returns it with one engagement more, so calls nest and the innermost
// runs first. The engagement copies its activity_id from the card, which therefore needs its id
// beforehand. An undone engagement stays in the list and differs only in having undone_at set.
ActivityCard with(ActivityCard c, std::string engagement_id, Did did, bool undone = false) {
  engagements::Engagement e;
  e.id = std::move(engagement_id);
  e.activity_id = c.activity.id;
  if (did == Did::reaction) e.content = engagements::Reacted{engagements::Reaction::like};
  if (did == Did::repost) e.content = engagements::Reposted{};
  if (did == Did::comment) e.content = engagements::Commented{"Well said"};
  if (undone) e.undone_at = noon;
  c.engagements.push_back(std::move(e));
  return c;
}

enum class Answer { like, reply };

// Adds a response tied to an engagement by id, so engagement_id has to repeat the one given to
// with. The response's own id comes from the count before the push: r0, then r1. It is unique
// within a card only, and two cards can both hold an r0.
ActivityCard answered(ActivityCard c, std::string engagement_id, Answer answer, bool by_lead = true) {
  responses::Response r;
  r.id = "r" + std::to_string(c.responses.size());
  r.engagement_id = std::move(engagement_id);
  if (answer == Answer::like) r.content = responses::Reacted{engagements::Reaction::like};
  else r.content = responses::Replied{"Thanks", "urn:li:comment:1"};
  r.by_lead = by_lead;
  c.responses.push_back(std::move(r));
  return c;
}

struct FigureCase {
  const char* name;
  std::vector<ActivityCard> cards;
  Summary summary;
  Shares shares;
  std::vector<Path> paths;
};

// Pins what is counted by card and what by engagement or response. In the last case two cards
// carry three comments, so engaged is 2 while your_comments and answered are 3. A like and a reply
// to the same comment add one to each of likes and replies, but only one to answered.
TEST(ProfileFigures, count_what_the_lead_and_the_user_did_and_how_each_post_went) {
  using enum Level;
  // Taking something back removes it from the summary, yet the path treats the kinds differently:
  // an undone reaction leaves Move::nothing, an undone comment still gives Move::commented. Cards
  // of Kind::reaction enter neither shares nor paths. In the mixed case, a liked post and a
  // reposted one share the row {high, reacted, 2}, because a repost also counts as reacted there.
  // Counts not named in an initializer are zero and are compared as such.
  const std::vector<FigureCase> cases = {
      {"no cards", {}, {}, {}, {}},
      {"a reaction taken back and nothing else",
       {with(card("a", Kind::post, Importance::high), "e1", Did::reaction, true)},
       {.posts = 1},
       {.high = 1},
       {{high, Move::nothing, std::nullopt, 1}}},
      {"the lead likes and replies to one comment",
       {answered(answered(with(card("a", Kind::post, Importance::medium), "e1", Did::comment), "e1", Answer::like),
                 "e1", Answer::reply)},
       {.posts = 1, .engaged = 1, .your_comments = 1, .likes = 1, .replies = 1, .answered = 1},
       {.medium = 1},
       {{medium, Move::commented, Outcome::answered, 1}}},
      {"a response not by the lead counts nowhere",
       {answered(with(card("a", Kind::comment, Importance::low), "e1", Did::comment), "e1", Answer::reply, false)},
       {.comments = 1, .engaged = 1, .your_comments = 1},
       {.low = 1},
       {{low, Move::commented, Outcome::unanswered, 1}}},
      {"a comment of the user's taken back still says commented",
       {with(card("a", Kind::post), "e1", Did::comment, true)},
       {.posts = 1},
       {.unjudged = 1},
       {{unjudged, Move::commented, Outcome::unanswered, 1}}},
      {"a lead's reaction the user liked counts only as engaged and a reaction",
       {with(card("a", Kind::reaction, Importance::high), "e1", Did::reaction)},
       {.engaged = 1, .your_reactions = 1},
       {},
       {}},
      {"a post only liked, a repost and an untouched one, keyed in order",
       {card("c", Kind::post), with(card("b", Kind::post, Importance::high), "e2", Did::repost),
        with(card("a", Kind::post, Importance::high), "e1", Did::reaction), card("d", Kind::comment, Importance::high)},
       {.posts = 3, .comments = 1, .engaged = 2, .your_reactions = 1, .your_reposts = 1},
       {.high = 3, .unjudged = 1},
       {{high, Move::reacted, std::nullopt, 2}, {high, Move::nothing, std::nullopt, 1},
        {unjudged, Move::nothing, std::nullopt, 1}}},
      {"two comments answered on one post and one elsewhere count each once",
       {answered(answered(with(with(card("a", Kind::post), "e1", Did::comment), "e2", Did::comment), "e1", Answer::like),
                 "e2", Answer::like),
        answered(with(card("b", Kind::post), "e3", Did::comment), "e3", Answer::reply)},
       {.posts = 2, .engaged = 2, .your_comments = 3, .likes = 2, .replies = 1, .answered = 3},
       {.unjudged = 2},
       {{unjudged, Move::commented, Outcome::answered, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(summary(c.cards), c.summary);
    EXPECT_EQ(shares(c.cards), c.shares);
    EXPECT_EQ(paths(c.cards), c.paths);
    // The order of the cards changes nothing.
    std::vector<ActivityCard> reversed(c.cards.rbegin(), c.cards.rend());
    EXPECT_EQ(summary(reversed), c.summary);
    // Vectors compare element by element, so the rows must come out in key order and not in order
    // of first appearance. In the mixed case card c leads one way and card d the other, yet the
    // high rows precede the unjudged one both times.
    EXPECT_EQ(paths(reversed), c.paths);
  }
}

TEST(ProfileFigures, start_the_calendar_on_the_sunday_fifty_two_weeks_before_this_weeks) {
  struct Case {
    Date today;
    const char* first;
  };
  // The first day is the Sunday of today's week minus 364 days, which is again a Sunday. For
  // Wednesday 2026-10-21 that Sunday is 2026-10-18, giving 2025-10-19. For 2024-03-02 it is
  // 2024-02-25, so the leap day lies between it and today, and the result is 2023-02-26.
  for (const Case& c : {Case{{2026, 10, 21}, "2025-10-19"},   // a Wednesday
                        Case{{2026, 10, 18}, "2025-10-19"},   // a Sunday: today minus 364 days
                        Case{{2026, 10, 24}, "2025-10-19"},   // a Saturday: today minus 370 days
                        Case{{2024, 3, 2}, "2023-02-26"}}) {  // across a leap day
    auto cal = calendar({}, c.today, nullptr);
    EXPECT_EQ(cal.first, c.first);
    EXPECT_TRUE(cal.days.empty());
  }
  EXPECT_EQ(calendar({}, {2026, 10, 24}, nullptr).today, "2026-10-24");
}

// New York is four hours behind UTC on these October days, so noon falls at 08:00 local time. Both
// ends of the calendar are included: 367 days before today is 2025-10-19 and is kept, 368 days is
// dropped, and so is tomorrow. The largest possible time is skipped without disturbing the other
// cards.
TEST(ProfileFigures, put_posts_and_comments_on_their_local_days_within_the_calendar) {
  const auto* new_york = date::locate_zone("America/New_York");
  const Date today{2026, 10, 21};
  const std::vector<ActivityCard> cards = {
      card("today", Kind::post),
      // 02:30 UTC on the 21st is the evening of the 20th in New York.
      card("late", Kind::comment, std::nullopt, noon - 9 * 3'600'000 - 1'800'000),
      // No occurredAt: the day it was found.
      card("found", Kind::post, std::nullopt, std::nullopt, noon - 2 * day_ms),
      card("old", Kind::post, std::nullopt, noon - 400 * day_ms),
      card("first day", Kind::comment, std::nullopt, noon - 367 * day_ms),
      card("before the first day", Kind::comment, std::nullopt, noon - 368 * day_ms),
      card("tomorrow", Kind::post, std::nullopt, noon + day_ms),
      card("a reaction", Kind::reaction),
      card("out of any calendar", Kind::post, std::nullopt, std::numeric_limits<std::int64_t>::max()),
  };
  auto cal = calendar(cards, today, new_york);
  EXPECT_EQ(cal.first, "2025-10-19");
  EXPECT_EQ(cal.today, "2026-10-21");
  // A Day holds its date, then posts, then comments. Days come in ascending order, and those with
  // neither are left out.
  EXPECT_EQ(cal.days, (std::vector<Day>{{"2025-10-19", 0, 1}, {"2026-10-19", 1, 0}, {"2026-10-20", 0, 1},
                                        {"2026-10-21", 1, 0}}));
  // The calendar's limits do not apply to the summary: old, tomorrow and the card with the largest
  // time join today and found to make five posts.
  EXPECT_EQ(summary(cards).posts, 5u);
}

TEST(ProfileFigures, cut_a_time_to_the_second_below_before_finding_its_day) {
  // Rounding toward zero would turn -1 ms into second 0 and so into 1970-01-01. Rounding down
  // gives second -1, which is 23:59:59 the day before. With a null zone the day changes at
  // midnight UTC.
  EXPECT_EQ(local_day(-1, nullptr), (Date{1969, 12, 31}));
  EXPECT_EQ(local_day(0, nullptr), (Date{1970, 1, 1}));
  // Kiritimati is 14 hours ahead of UTC, so noon on the 21st is 02:00 on the 22nd there.
  EXPECT_EQ(local_day(noon, date::locate_zone("Pacific/Kiritimati")), (Date{2026, 10, 22}));
  // The lowest value lies some 292 million years before 1970 and gives no day instead of a wrapped
  // date.
  EXPECT_EQ(local_day(std::numeric_limits<std::int64_t>::min(), nullptr), std::nullopt);
}

TEST(ProfileFigures, place_the_lead_in_run_order_or_nowhere) {
  const std::vector<RunOrderEntry> entries = {{"l1", 5, 6, Tier::active, Band::high},
                                              {"l2", std::nullopt, std::nullopt, Tier::fresh, Band::other}};
  // The place is the entry's position in the list counted from 1, so l2 at index 1 is 2 of 2. The
  // list is taken in the order given.
  EXPECT_EQ(standing(entries, "l2"), (Standing{Tier::fresh, Band::other, 2, 2, std::nullopt, std::nullopt}));
  EXPECT_EQ(standing(entries, "l1"), (Standing{Tier::active, Band::high, 1, 2, 5, 6}));
  // Ids match by exact case, and a lead not in the list gets no standing at all, as with an empty
  // list.
  EXPECT_EQ(standing(entries, "L1"), std::nullopt);
  EXPECT_EQ(standing({}, "l1"), std::nullopt);
  const std::vector<RunOrderEntry> alone = {{"l1", std::nullopt, std::nullopt, Tier::dormant, Band::medium}};
  EXPECT_EQ(standing(alone, "l1")->place, 1u);
  EXPECT_EQ(standing(alone, "l1")->of, 1u);
}

}  // namespace figures
