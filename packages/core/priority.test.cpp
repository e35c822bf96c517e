/*
 * Checks run order from the outside, through the public functions and a fixed now. Tier limits are
 * tried to the millisecond, and the sort keys first in small hand-made lists, then in pairs that
 * set each key against the ones after it. Larger lists test the moving of items, and seeded random
 * crowds compare the two-step path of unordered and in_run_order with sort_candidates. Expected
 * orders are mostly written as lead ids, so a failure shows which lead is out of place.
 */
#include "core/priority.hpp"

#include <gtest/gtest.h>

#include <date/tz.h>

#include <algorithm>
#include <array>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace quorvel::core::priority;
using quorvel::core::leads::Candidate;
using quorvel::core::leads::Stage;

// This moment is 08:00 in UTC, so taking off whole days keeps the hour, and a few milliseconds or
// an hour either way stay within the same UTC day. Cases below rely on that.
constexpr std::int64_t now = 1'800'000'000'000;

// The defaults give a lead that was looked up, never checked, has no judged posts and no tags, and
// whose stage falls in class 1. A test then names just what it varies. The values fill Candidate
// by position, so their order must follow its fields.
Candidate candidate(std::string id, std::optional<std::int64_t> posted, bool looked_up = true,
                    std::optional<std::int64_t> checked = std::nullopt, std::uint32_t high = 0, std::uint32_t medium = 0,
                    std::vector<std::string> tags = {}, std::optional<Stage> stage = Stage::new_) {
  return Candidate{std::move(id), checked, posted, looked_up, high, medium, std::move(tags), stage};
}

std::vector<std::string> ids(const std::vector<Candidate>& sorted) {
  std::vector<std::string> out;
  for (const auto& c : sorted) out.push_back(c.lead_id);
  return out;
}

TEST(RunOrderTiers, follow_the_age_of_the_latest_post) {
  struct Case {
    std::optional<std::int64_t> age;  // none: no post known
    bool looked_up;
    Tier tier;
  };
  // Each limit is tried at its last millisecond and one past it: 1'209'600'000 is still active,
  // 1'209'600'001 is quiet. The row with age 0 and looked_up false shows that a known post decides
  // the tier, whatever looked_up says.
  for (const auto& c : std::initializer_list<Case>{
           {std::nullopt, false, Tier::fresh},
           {std::nullopt, true, Tier::dormant},
           {-86'400'000, true, Tier::active},  // dated ahead
           {0, false, Tier::active},
           {1'209'600'000, true, Tier::active},
           {1'209'600'001, true, Tier::quiet},
           {5'184'000'000, true, Tier::quiet},
           {5'184'000'001, true, Tier::dormant},
       }) {
    std::optional<std::int64_t> posted;
    if (c.age) posted = now - *c.age;
    EXPECT_EQ(tier_of(candidate("a", posted, c.looked_up), now), c.tier) << (c.age ? *c.age : -1);
  }
  // The age here is 2^64 - 1 ms, which no signed 64-bit value holds; the subtraction has to be
  // done in a wider type to come out dormant.
  EXPECT_EQ(tier_of(candidate("a", std::numeric_limits<std::int64_t>::min()), std::numeric_limits<std::int64_t>::max()),
            Tier::dormant);
  // One high post outweighs nine medium ones: the band looks at high first and does not add the
  // two up.
  EXPECT_EQ(band_of(candidate("a", now, true, std::nullopt, 1, 9)), Band::high);
  EXPECT_EQ(band_of(candidate("a", now, true, std::nullopt, 0, 1)), Band::medium);
  EXPECT_EQ(band_of(candidate("a", std::nullopt, false)), Band::other);
}

TEST(RunOrderSort, compares_each_key_only_when_the_ones_before_it_are_equal) {
  const std::int64_t day = 86'400'000;
  const std::int64_t recent = now - day;
  const std::int64_t checked = now - 3 * day;
  struct Case {
    const char* what;
    std::vector<Candidate> given;
    std::vector<std::string> ranked;
    std::vector<std::string> sorted;
  };
  // In the first case the stage classes are 0 for fresh-cold, 1 for no-stage and warm-dormant, 2
  // for connected-active, 3 for converted and 4 for abandoned. Tier then parts the two of class 1,
  // and the five high posts of abandoned don't help it. In the second, later has nine high posts
  // yet follows earlier, whose check was two days before. In the fourth, none and unranked tie and
  // keep their given order.
  for (const auto& c : std::vector<Case>{
           {"a fresh lead first, whatever its stage; then stage class before tier",
            {candidate("connected-active", recent, true, checked, 0, 0, {}, Stage::connected),
             candidate("warm-dormant", std::nullopt, true, checked, 0, 0, {}, Stage::warm),
             candidate("fresh-cold", std::nullopt, false, std::nullopt, 0, 0, {}, Stage::cold),
             candidate("abandoned", recent, true, checked, 5, 0, {}, Stage::abandoned),
             candidate("converted", recent, true, checked, 0, 0, {}, Stage::converted),
             candidate("no-stage", recent, true, checked, 0, 0, {}, std::nullopt)},
            {},
            {"fresh-cold", "no-stage", "warm-dormant", "connected-active", "converted", "abandoned"}},
           {"tier, then the day of the last check with never checked first",
            {candidate("quiet", now - 30 * day, true, std::nullopt), candidate("later", recent, true, now - day, 9),
             candidate("earlier", recent, true, checked), candidate("never", recent, true, std::nullopt)},
            {},
            {"never", "earlier", "later", "quiet"}},
           {"more high first, then more medium",
            {candidate("h1m5", recent, true, checked, 1, 5), candidate("h2", recent, true, checked, 2, 0),
             candidate("h1m6", recent, true, checked, 1, 6)},
            {},
            {"h2", "h1m6", "h1m5"}},
           {"a ranked tag first, the best rank first",
            {candidate("none", recent, true, checked, 0, 0, {}), candidate("unranked", recent, true, checked, 0, 0, {"X"}),
             candidate("C", recent, true, checked, 0, 0, {"C"}), candidate("CB", recent, true, checked, 0, 0, {"C", "B"})},
            {"A", "B", "C"},
            {"CB", "C", "none", "unranked"}},
           {"the last check's moment within one day, then the server's order",
            {candidate("second", recent, true, checked + 2), candidate("first", recent, true, checked + 1),
             candidate("tie-1", recent, true, checked + 3), candidate("tie-2", recent, true, checked + 3)},
            {},
            {"first", "second", "tie-1", "tie-2"}},
       }) {
    auto sorted = c.given;
    sort_candidates(sorted, c.ranked, now, nullptr);
    EXPECT_EQ(ids(sorted), c.sorted) << c.what;
  }
}

// Tokyo's 23:59 and the next 00:01 are 14:59 and 15:01 of one day in UTC.
TEST(RunOrderSort, counts_the_days_of_the_last_check_in_the_given_zone) {
  // locate_zone throws for a name it can't find, so this test needs a time zone database that
  // knows Tokyo.
  const date::time_zone* tokyo = date::locate_zone("Asia/Tokyo");
  const std::int64_t late = 1'767'106'740'000;  // 2025-12-30 23:59 in Tokyo
  const std::int64_t early = late + 120'000;    // 2025-12-31 00:01
  // The two checks are two minutes apart, and today has five high posts against none. In Tokyo the
  // earlier day decides before the counts are reached; in UTC the day is the same, so the counts
  // put today first.
  const std::vector<Candidate> given{candidate("today", now, true, early, 5),
                                     candidate("yesterday", now, true, late, 0)};
  auto zoned = given;
  sort_candidates(zoned, {}, now, tokyo);
  EXPECT_EQ(ids(zoned), (std::vector<std::string>{"yesterday", "today"}));
  auto utc = given;
  sort_candidates(utc, {}, now, nullptr);
  EXPECT_EQ(ids(utc), (std::vector<std::string>{"today", "yesterday"}));
}

// Each pair differs first at one key, and every key after it favours the other lead, so the pair
// comes out in order only when that key outranks all those after it. The later lead is listed first.
TEST(RunOrderSort, ranks_each_key_above_every_key_after_it) {
  const std::int64_t day = 86'400'000;
  const std::int64_t hour = 3'600'000;
  // Dividing and multiplying by day cuts now to midnight. From noon, an hour either way stays in
  // the day and so does 11 hours back, at 01:00, while 13 hours on reaches 01:00 of the next day.
  // The cases for the day and for the keys after it depend on these distances.
  const std::int64_t noon = (now / day) * day - 2 * day + 12 * hour;  // noon two days back, in UTC
  const std::int64_t recent = now - day;
  const std::vector<std::string> ranked{"r0", "r1", "r2", "r3", "r4", "r5"};
  // Favoured on every key from the tier on: active, never checked, many judged posts, the best tag.
  const auto strong = [&](std::optional<Stage> stage, std::optional<std::int64_t> checked) {
    return candidate("b", recent, true, checked, 9, 9, {"r0"}, stage);
  };
  struct Case {
    const char* key;
    Candidate first;
    Candidate second;
  };
  // In the case for the best rank, the first lead carries r3 and r1, so its best rank is 1 and
  // beats the 2 of r2; taking its first tag alone would give 3 and lose. In the tier case both
  // stages fall in class 1, and 20 days of age make the second lead quiet against an active one.
  for (const auto& c : std::vector<Case>{
           {"1 group", candidate("a", std::nullopt, true, noon + day, 0, 0, {}, Stage::warm),
            strong(Stage::connected, std::nullopt)},
           {"2 tier", candidate("a", recent, true, noon + day, 0, 0, {}, Stage::new_),
            candidate("b", now - 20 * day, true, std::nullopt, 9, 9, {"r0"}, Stage::invited)},
           {"3 day of the check: never first", candidate("a", recent, true, std::nullopt, 0, 0, {}),
            strong(Stage::new_, noon - 11 * hour)},
           {"3 day of the check: the earlier day", candidate("a", recent, true, noon, 0, 0, {}),
            strong(Stage::new_, noon + 13 * hour)},
           {"4 high", candidate("a", recent, true, noon + hour, 2, 0, {}),
            candidate("b", recent, true, noon - hour, 1, 9, {"r0"})},
           {"5 medium", candidate("a", recent, true, noon + hour, 1, 2, {}),
            candidate("b", recent, true, noon - hour, 1, 1, {"r0"})},
           {"6 a ranked tag", candidate("a", recent, true, noon + hour, 1, 1, {"r5"}),
            candidate("b", recent, true, noon - hour, 1, 1, {"unranked"})},
           {"7 the best rank", candidate("a", recent, true, noon + hour, 1, 1, {"r3", "r1"}),
            candidate("b", recent, true, noon - hour, 1, 1, {"r2"})},
           {"8 the check's moment", candidate("a", recent, true, noon - hour, 1, 1, {"r1"}),
            candidate("b", recent, true, noon + hour, 1, 1, {"r1"})},
       }) {
    // Listing the expected loser first sets the position against the right answer too, so a key
    // that was ignored could not pass by the tie rule.
    std::vector<Candidate> given{c.second, c.first};
    sort_candidates(given, ranked, now, nullptr);
    EXPECT_EQ(ids(given), (std::vector<std::string>{"a", "b"})) << c.key;
  }
  // 9: equal keys keep the server's order.
  std::vector<Candidate> same{candidate("b", recent, true, noon, 1, 1, {"r1"}),
                              candidate("a", recent, true, noon, 1, 1, {"r1"})};
  // The ids run against the alphabet, so the result also shows that the id plays no part in the
  // order.
  sort_candidates(same, ranked, now, nullptr);
  EXPECT_EQ(ids(same), (std::vector<std::string>{"b", "a"}));
}

// A long list comes out whole and in order whatever cycles its order moves it along, each candidate
// with all of its own fields, ties in the server's order.
TEST(RunOrderSort, moves_a_long_list_into_its_order_whole) {
  const std::int64_t recent = now - 86'400'000;
  std::vector<Candidate> given;
  // Since 7 and 10 share no factor, the 60 leads spread evenly over the counts 0 to 9, six to
  // each, which gives both long moves and ties. The tag differs from lead to lead, so fields that
  // ended up with another lead would show in the comparison below.
  for (int i = 0; i < 60; ++i)
    given.push_back(candidate("c" + std::to_string(i), recent, true, std::nullopt, std::uint32_t((i * 7) % 10), 0,
                              {"t" + std::to_string(i)}));
  std::vector<Candidate> expected = given;
  // With the other keys equal, run order comes down to more high first and then the given order,
  // which a stable sort on that one count reproduces independently of the code under test.
  std::stable_sort(expected.begin(), expected.end(), [](const Candidate& a, const Candidate& b) { return a.high > b.high; });
  sort_candidates(given, {}, now, nullptr);
  EXPECT_EQ(given, expected);
}

// The entries put in order later come out as the candidates sort_candidates sorts at once: a seeded
// crowd of candidates with every field drawn from a few values, so that ties are many, in a zone
// whose days are not UTC's.
TEST(RunOrderSort, puts_entries_taken_now_in_the_order_the_candidates_sort_into) {
  const date::time_zone* zone = date::locate_zone("America/Sao_Paulo");
  const std::int64_t day = 86'400'000;
  // A fixed seed gives the same crowds on each run, so the crowd number in a failure message is
  // enough to find the case again.
  std::mt19937 random(132);
  auto pick = [&](int n) { return int(random() % unsigned(n)); };
  const std::vector<std::string> ranked{"t3", "t0", "t5"};
  for (int crowd = 0; crowd < 200; ++crowd) {
    std::vector<Candidate> given;
    const int size = 1 + pick(60);
    for (int i = 0; i < size; ++i) {
      std::optional<std::int64_t> posted, checked;
      // About one lead in four has no post. The others go back up to 79 days, which reaches the
      // active, quiet and dormant tiers, and a draw of 0 days with 1 or 2 seconds added is dated
      // after now.
      if (pick(4)) posted = now - pick(80) * day + pick(3) * 1000;
      // Taking off up to two hours leaves the check between 06:00 and 08:00 in UTC, so checks
      // drawn for the same day differ in their moment at most, and the counts and ranks get to
      // decide.
      if (pick(3)) checked = now - pick(5) * day - pick(3) * 3'600'000;
      std::vector<std::string> tags;
      // Seven tags are drawn from and three are ranked, so leads come with no tag, with unranked
      // ones, with ranked ones, and sometimes with the same tag twice.
      for (int t = pick(3); t > 0; --t) tags.push_back("t" + std::to_string(pick(7)));
      std::optional<Stage> stage;
      if (pick(3)) stage = std::array{Stage::new_, Stage::warm, Stage::connected, Stage::converted, Stage::cold}[pick(5)];
      given.push_back(candidate("c" + std::to_string(i), posted, pick(2) == 0, checked, std::uint32_t(pick(3)),
                                std::uint32_t(pick(3)), tags, stage));
    }
    auto sorted = given;
    sort_candidates(sorted, ranked, now, zone);
    std::vector<RunOrderEntry> expected;
    for (const auto& c : sorted)
      expected.push_back({c.lead_id, c.checked_at, c.posted_at, tier_of(c, now), band_of(c)});
    // unordered moves the ids out of the list it is given, so it works on a copy of its own.
    auto taken = given;
    auto entries = in_run_order(unordered(taken, ranked, now, zone));
    ASSERT_EQ(entries, expected) << "crowd " << crowd;
  }
}

TEST(RunOrderTiers, count_every_candidate_once_in_its_tier) {
  const std::int64_t day = 86'400'000;
  EXPECT_EQ(count_tiers({}, now), Tiers{});
  // The looked_up default matters for neither dated lead; among those without a post it parts
  // fresh from never-posted. The four expected counts add up to the seven leads given, so none is
  // lost or counted twice.
  const std::vector<Candidate> given{
      candidate("fresh", std::nullopt, false),
      candidate("ahead", now + day),
      candidate("14d", now - active_for_ms),
      candidate("14d+1ms", now - active_for_ms - 1),
      candidate("60d", now - quiet_for_ms),
      candidate("60d+1ms", now - quiet_for_ms - 1),
      candidate("never-posted", std::nullopt, true),
  };
  EXPECT_EQ(count_tiers(given, now), (Tiers{.fresh = 1, .active = 2, .quiet = 2, .dormant = 2}));
}

}  // namespace
