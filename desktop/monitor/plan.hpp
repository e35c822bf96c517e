#pragma once
// A run's plan for each lead: which actor runs its check makes, how far back each looks, how many
// items it asks for, and what it is expected to cost at most. The run order and the tiers are
// core/priority's; this adds what Apify is asked and what that costs.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/leads.hpp"
#include "core/scrapes.hpp"

namespace quorvel::monitor {

using core::scrapes::Source;

// What one actor run costs, in US dollars: a start price charged once, a price per returned item,
// and a least charge for the items.
struct Price {
  double start_usd = 0;
  double per_item_usd = 0;
  double least_usd = 0;

  // The price of a run that returned this many items; when Apify said what it charged, the larger
  // of that and the price.
  double charged(std::uint64_t items, std::optional<double> reported = std::nullopt) const;
};

inline constexpr Price details_price{0, 0.004, 0};      // harvestapi/linkedin-profile-scraper
inline constexpr Price posts_price{0.00005, 0.002, 0.001};  // harvestapi/linkedin-profile-posts
inline constexpr Price comments_price{0, 0.002, 0};     // harvestapi/linkedin-profile-comments

// The price of a run's source; reactions are priced as comments, whose actor they share the form of.
const Price& price_of(Source source);

enum class Window : std::uint8_t {
  recent,  // `since` is within the last day
  older,   // `since` is earlier
  first,   // never checked nor looked up: the lead's latest post, however old
};

// One actor run that a lead's check will make.
struct PlannedCheck {
  double estimate_usd = 0;  // the most it is expected to cost
  // How far back to look, milliseconds since 1970. A first look has no check to go back to; it is
  // given the 60 days that the lead check looks back then, so that both read the same point.
  std::int64_t since = 0;
  Window window = Window::first;
  std::uint32_t items = 0;  // the most items to ask for
  Source source = Source::posts;
  friend bool operator==(const PlannedCheck&, const PlannedCheck&) = default;
};

struct CheckPlan {
  std::vector<PlannedCheck> checks;  // in the order of the run's sources
  double estimate_usd = 0;           // their estimates added up
};

inline constexpr std::int64_t overlap_ms = 3'600'000;         // a check looks an hour before the last one
inline constexpr std::int64_t unchecked_back_ms = 259'200'000;  // 3 days, for a lead with nothing to go by
inline constexpr std::int64_t recent_ms = 86'400'000;           // within a day is recent
inline constexpr std::int64_t first_back_ms = 5'184'000'000;    // 60 days, for a lead's first look

// The check plan of one candidate against the run's clock reading (milliseconds since 1970), its
// sources in order (posts first) and the organisation's `postsPerLead`.
CheckPlan plan_checks(const core::leads::Candidate& candidate, std::int64_t now, std::span<const Source> sources,
                      std::uint32_t posts_per_lead);

}  // namespace quorvel::monitor
