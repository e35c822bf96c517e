/*
 * Ranks leads for monitor runs by giving each candidate a key, sorting the keys and moving the
 * items to match. sort_candidates reorders the candidates at once; unordered takes slim entries
 * with their tie values, and in_run_order sorts those later. Both ways build their keys through
 * ties_of and key_of, so they agree when given the same candidates, ranked tags, now and zone.
 */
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

// The fresh tier is tested before the stage, so a lead never looked up gets 0 even when its stage
// is cold. A lead without a stage shares 1 with the stages not named here.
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

// Rounds down where plain division rounds towards zero: -1 ms over a day of 86'400'000 gives -1,
// the day before 1970, not 0. b must not be zero.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::int64_t local_day(std::int64_t ms, const date::time_zone* zone) {
  constexpr std::int64_t day_ms = 86'400'000;
  if (!zone || ms > zoned_ms || ms < -zoned_ms) return floor_div(ms, day_ms);
  auto local = zone->to_local(date::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(ms)));
  return date::floor<date::days>(local).time_since_epoch().count();
}

// The defaulted comparison takes the fields in the order they are declared, so moving one changes
// the run order. Smaller comes first, which is why false in checked puts leads never checked
// ahead.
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

constexpr std::size_t no_rank = std::numeric_limits<std::size_t>::max();

using RankOf = std::unordered_map<std::string_view, std::size_t>;

// The map's keys are views into ranked, whose strings must outlive it. A tag listed twice keeps
// its first, better rank, since try_emplace leaves an existing entry alone.
RankOf rank_of(std::span<const std::string> ranked) {
  RankOf out;
  for (std::size_t i = 0; i < ranked.size(); ++i) out.try_emplace(ranked[i], i);
  return out;
}

std::size_t best_rank(const Candidate& c, const RankOf& ranks) {
  std::size_t best = no_rank;
  for (const auto& tag : c.tags)
    if (auto found = ranks.find(tag); found != ranks.end()) best = std::min(best, found->second);
  return best;
}

// The one rule of run order, whatever it is read from.
Key key_of(const Unordered::Ties& ties, Tier tier, const std::optional<std::int64_t>& checked_at,
           const date::time_zone* zone, std::size_t position) {
  // Zero stands for a missing check's day and moment and is never weighed against a real one,
  // because checked differs first. The counts are widened before they are negated, as an unsigned
  // 32-bit value would wrap.
  return Key{ties.stage_class, tier, checked_at.has_value(), checked_at ? local_day(*checked_at, zone) : 0,
             -static_cast<std::int64_t>(ties.high), -static_cast<std::int64_t>(ties.medium), ties.best_rank == no_rank,
             ties.best_rank, checked_at.value_or(0), position};
}

Unordered::Ties ties_of(const Candidate& c, Tier tier, const RankOf& ranks) {
  return {stage_class(c, tier), c.high, c.medium, best_rank(c, ranks)};
}

// Moves the items into the order the sorted keys give, along each cycle of it, rather than into a
// second list: tens of thousands of them would be held twice over.
template <class T>
void put_in_order(std::vector<T>& items, std::vector<Key>& keys) {
  // Every key ends with the position, so the order is total and an unstable sort keeps ties in order.
  std::ranges::sort(keys);
  // Here position names the slot an item comes from. With positions 2, 0, 1 the item in slot 0 is
  // held, slot 0 takes item 2, slot 2 takes item 1, and slot 1 gets the held one. Each filled slot
  // is marked with its own index, so later starts skip it.
  for (std::size_t start = 0; start < keys.size(); ++start) {
    if (keys[start].position == start) continue;
    T held = std::move(items[start]);
    std::size_t at = start;
    while (keys[at].position != start) {
      const std::size_t from = keys[at].position;
      items[at] = std::move(items[from]);
      keys[at].position = at;
      at = from;
    }
    items[at] = std::move(held);
    keys[at].position = at;
  }
}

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
  const auto ranks = rank_of(ranked);
  std::vector<Key> keys;
  keys.reserve(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const auto& c = candidates[i];
    const Tier tier = tier_of(c, now);
    keys.push_back(key_of(ties_of(c, tier, ranks), tier, c.checked_at, zone, i));
  }
  put_in_order(candidates, keys);
}

Unordered unordered(std::vector<Candidate>& candidates, std::span<const std::string> ranked, std::int64_t now,
                    const date::time_zone* zone) {
  const auto ranks = rank_of(ranked);
  Unordered out;
  out.now = now;
  out.zone = zone;
  out.entries.reserve(candidates.size());
  out.ties.reserve(candidates.size());
  for (auto& c : candidates) {
    const Tier tier = tier_of(c, now);
    // The ties are worked out now because an entry keeps neither the stage, the counts nor the
    // tags.
    out.ties.push_back(ties_of(c, tier, ranks));
    out.entries.push_back(RunOrderEntry{std::move(c.lead_id), c.checked_at, c.posted_at, tier, band_of(c)});
  }
  return out;
}

std::vector<RunOrderEntry> in_run_order(Unordered&& unordered) {
  auto entries = std::move(unordered.entries);
  if (entries.size() < 2) return entries;
  std::vector<Key> keys;
  keys.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i)
    keys.push_back(key_of(unordered.ties[i], entries[i].tier, entries[i].checked_at, unordered.zone, i));
  // The keys already hold what the ties gave, so this memory is released before the sort; clear
  // would keep the capacity.
  std::vector<Unordered::Ties>().swap(unordered.ties);
  put_in_order(entries, keys);
  return entries;
}

}  // namespace quorvel::core::priority
