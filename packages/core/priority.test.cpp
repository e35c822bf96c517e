#include "core/priority.hpp"

#include <gtest/gtest.h>

#include <date/tz.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using namespace quorvel::core::priority;
using quorvel::core::leads::Candidate;
using quorvel::core::leads::Stage;

constexpr std::int64_t now = 1'800'000'000'000;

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
  EXPECT_EQ(tier_of(candidate("a", std::numeric_limits<std::int64_t>::min()), std::numeric_limits<std::int64_t>::max()),
            Tier::dormant);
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
  const date::time_zone* tokyo = date::locate_zone("Asia/Tokyo");
  const std::int64_t late = 1'767'106'740'000;  // 2025-12-30 23:59 in Tokyo
  const std::int64_t early = late + 120'000;    // 2025-12-31 00:01
  const std::vector<Candidate> given{candidate("today", now, true, early, 5),
                                     candidate("yesterday", now, true, late, 0)};
  auto zoned = given;
  sort_candidates(zoned, {}, now, tokyo);
  EXPECT_EQ(ids(zoned), (std::vector<std::string>{"yesterday", "today"}));
  auto utc = given;
  sort_candidates(utc, {}, now, nullptr);
  EXPECT_EQ(ids(utc), (std::vector<std::string>{"today", "yesterday"}));
}

}  // namespace
