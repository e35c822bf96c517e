#pragma once
// Where a lead stands for monitor runs: its tier, and its importance band within the tier.

#include <cstdint>
#include <optional>
#include <string>

#include "core/json/record.hpp"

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

// One lead's place in run order, as the run-order snapshot keeps it for each run candidate.
struct RunOrderEntry {
  std::string lead_id;
  std::optional<std::int64_t> checked_at;
  std::optional<std::int64_t> posted_at;
  Tier tier{};
  Band band{};
  friend bool operator==(const RunOrderEntry&, const RunOrderEntry&) = default;
};

}  // namespace quorvel::core::priority
