#include "core/priority.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <string_view>
#include <unordered_map>

#include <date/tz.h>

#include "core/json/codec.hpp"

namespace quorvel::core::priority {

QV_JSON_DEFINE(Tier)
QV_JSON_DEFINE(Band)
QV_JSON_DEFINE(Tiers)

using leads::Candidate;
using leads::Stage;

namespace {

// Beyond this many milliseconds from 1970 a zone's offset could overflow; such days are counted in UTC.
constexpr std::int64_t zoned_ms = 253'402'300'800'000;  // the year 10000

std::uint8_t stage_class(const Candidate& c, Tier tier) {
  if (tier == Tier::fresh) return 0;
  if (!c.stage) return 1;
  switch (*c.stage) {
    case Stage::connected:
    case Stage::messaged: return 2;
    case Stage::converted: return 3;
    case Stage::cold:
    case Stage::abandoned: return 4;
    default: return 1;
  }
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::int64_t local_day(std::int64_t ms, const date::time_zone* zone) {
  constexpr std::int64_t day_ms = 86'400'000;
  if (!zone || ms > zoned_ms || ms < -zoned_ms) return floor_div(ms, day_ms);
  auto local = zone->to_local(date::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(ms)));
  return date::floor<date::days>(local).time_since_epoch().count();
}

struct Key {
  std::uint8_t stage_class;
  Tier tier;
  bool checked;
  std::int64_t day;
  std::int64_t fewer_high;
  std::int64_t fewer_medium;
  bool unranked;
  std::size_t best_rank;
  std::int64_t checked_at;
  std::size_t position;
  auto operator<=>(const Key&) const = default;
};

}  // namespace

Tier tier_of(const Candidate& c, std::int64_t now) {
  if (!c.posted_at) return c.looked_up ? Tier::dormant : Tier::fresh;
  // Widened so that no pair of 64-bit moments overflows; a post dated ahead has a negative age.
  const __int128 age = static_cast<__int128>(now) - *c.posted_at;
  if (age <= active_for_ms) return Tier::active;
  if (age <= quiet_for_ms) return Tier::quiet;
  return Tier::dormant;
}

Band band_of(const Candidate& c) {
  if (c.high >= 1) return Band::high;
  if (c.medium >= 1) return Band::medium;
  return Band::other;
}

Tiers count_tiers(std::span<const Candidate> candidates, std::int64_t now) {
  Tiers out;
  for (const auto& c : candidates) {
    switch (tier_of(c, now)) {
      case Tier::fresh: ++out.fresh; break;
      case Tier::active: ++out.active; break;
      case Tier::quiet: ++out.quiet; break;
      case Tier::dormant: ++out.dormant; break;
    }
  }
  return out;
}

void sort_candidates(std::vector<Candidate>& candidates, std::span<const std::string> ranked, std::int64_t now,
                     const date::time_zone* zone) {
  if (candidates.size() < 2) return;
  std::unordered_map<std::string_view, std::size_t> rank_of;
  for (std::size_t i = 0; i < ranked.size(); ++i) rank_of.try_emplace(ranked[i], i);
  std::vector<Key> keys;
  keys.reserve(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const auto& c = candidates[i];
    const Tier tier = tier_of(c, now);
    std::size_t best = std::numeric_limits<std::size_t>::max();
    for (const auto& tag : c.tags)
      if (auto found = rank_of.find(tag); found != rank_of.end()) best = std::min(best, found->second);
    keys.push_back(Key{stage_class(c, tier), tier, c.checked_at.has_value(),
                       c.checked_at ? local_day(*c.checked_at, zone) : 0, -static_cast<std::int64_t>(c.high),
                       -static_cast<std::int64_t>(c.medium), best == std::numeric_limits<std::size_t>::max(), best,
                       c.checked_at.value_or(0), i});
  }
  // Every key ends with the position, so the order is total and an unstable sort keeps ties in order.
  std::ranges::sort(keys);
  // The candidates are moved into their places along each cycle of the order, rather than into a
  // second list: tens of thousands of them would be held twice over.
  for (std::size_t start = 0; start < keys.size(); ++start) {
    if (keys[start].position == start) continue;
    Candidate held = std::move(candidates[start]);
    std::size_t at = start;
    while (keys[at].position != start) {
      const std::size_t from = keys[at].position;
      candidates[at] = std::move(candidates[from]);
      keys[at].position = at;
      at = from;
    }
    candidates[at] = std::move(held);
    keys[at].position = at;
  }
}

}  // namespace quorvel::core::priority
