#pragma once
// The lead analytics counted from the server's engagement facts on the reporting calendar: each
// local day of the window, the funnel and the comments over the leads on the list now, the list's
// growth by week (this week and at most 25 before it) and the run-order entries by tier.

#include <span>

#include "analytics/calendar.hpp"
#include "core/analytics.hpp"
#include "core/priority.hpp"

namespace quorvel::analytics {

// At most this many weeks are answered, this week last.
inline constexpr int weeks_shown = 26;

// The days from `first` to `today`, both included, oldest first; an activity collected outside
// them, or at an instant without a local date, counts in no day.
std::vector<core::analytics::Day> count_days(std::span<const core::analytics::Collected> collected, Day first,
                                             Day today);
core::analytics::Leads count_leads(std::span<const core::analytics::Standing> standings, Day today);
core::priority::Tiers count_tiers(std::span<const core::priority::RunOrderEntry> order);

}  // namespace quorvel::analytics
