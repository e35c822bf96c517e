#pragma once
// Where a lead stands for monitor runs: its tier, and its importance band within the tier.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/json/record.hpp"
#include "core/leads.hpp"

namespace date {
class time_zone;
}

namespace quorvel::core::priority {

// In the order in which runs check them.
enum class Tier : std::uint8_t { fresh, active, quiet, dormant };
constexpr auto describe(Tier) {
  using enum Tier;
  return json::enumeration<Tier>(
      "Where a lead stands for monitor runs.",
      json::word(fresh, "fresh", "No post known and never looked up: not yet checked."),
      json::word(active, "active", "Its latest post is at most 14 days old."),
      json::word(quiet, "quiet", "Its latest post is at most 60 days old."),
      json::word(dormant, "dormant", "Its latest post is older, or it is known never to have posted."));
}
QV_JSON(Tier);

enum class Band : std::uint8_t { high, medium, other };
constexpr auto describe(Band) {
  using enum Band;
  return json::enumeration<Band>(
      "A lead's importance within its tier, by the judged posts of its last 60 days.",
      json::word(high, "high", "One post of high importance or more."),
      json::word(medium, "medium", "One of medium importance or more, none of high."),
      json::word(other, "other", "The rest."));
}
QV_JSON(Band);

// The leads of a run's plan counted by tier. Read back from a run record it is also accepted as an
// array of the four counts in the same order.
struct Tiers {
  std::uint32_t fresh = 0;
  std::uint32_t active = 0;
  std::uint32_t quiet = 0;
  std::uint32_t dormant = 0;

  friend bool operator==(const Tiers&, const Tiers&) = default;
  static constexpr auto describe() {
    return json::record<Tiers>(
        "A count of leads in each tier, as a run plans them (`runs.planned_tiers`):\n"
        R"(`{"fresh": 12, "active": 160, "quiet": 200, "dormant": 900}`.)",
        json::field<&Tiers::fresh>("fresh"), json::field<&Tiers::active>("active"),
        json::field<&Tiers::quiet>("quiet"), json::field<&Tiers::dormant>("dormant"));
  }
};
QV_JSON(Tiers);

// One lead's place in run order, as the run-order snapshot keeps it for each run candidate.
struct RunOrderEntry {
  std::string lead_id;
  std::optional<std::int64_t> checked_at;
  std::optional<std::int64_t> posted_at;
  Tier tier{};
  Band band{};
  friend bool operator==(const RunOrderEntry&, const RunOrderEntry&) = default;
};

// A latest post at most this old is active, and at most quiet_for old quiet.
inline constexpr std::int64_t active_for_ms = 1'209'600'000;  // 14 days
inline constexpr std::int64_t quiet_for_ms = 5'184'000'000;   // 60 days

// Against now (milliseconds since 1970); a post dated after now is active.
Tier tier_of(const leads::Candidate& candidate, std::int64_t now);
Band band_of(const leads::Candidate& candidate);

// Every candidate once, in the count of its tier against now.
Tiers count_tiers(std::span<const leads::Candidate> candidates, std::int64_t now);

// Sorts the candidates into run order, stably: by stage class (fresh leads first), tier, the local
// day of the last check (never checked first), high then medium counts (most first), whether a post
// carries a ranked tag and the best rank among them, then the last check itself. Days are counted in
// the given zone, in UTC without one. ranked holds the ranked tags' ids, the highest first.
void sort_candidates(std::vector<leads::Candidate>& candidates, std::span<const std::string> ranked,
                     std::int64_t now, const date::time_zone* zone);

// The run candidates' entries in the order they came, with what their order is decided by: the sort
// itself, the dearer part, comes later (in_run_order). Each candidate's id is moved into its entry;
// the records are the caller's to let go. now and zone are the order's, as sort_candidates takes them.
struct Unordered {
  struct Ties {
    std::uint8_t stage_class = 0;
    std::uint32_t high = 0;
    std::uint32_t medium = 0;
    std::size_t best_rank = 0;  // the highest ranked tag among its posts'; past every rank for none
  };
  std::vector<RunOrderEntry> entries;
  std::vector<Ties> ties;  // one for each entry
  std::int64_t now = 0;
  const date::time_zone* zone = nullptr;
};
Unordered unordered(std::vector<leads::Candidate>& candidates, std::span<const std::string> ranked, std::int64_t now,
                    const date::time_zone* zone);
// The entries in the order sort_candidates puts their candidates in.
std::vector<RunOrderEntry> in_run_order(Unordered&& unordered);

}  // namespace quorvel::core::priority
