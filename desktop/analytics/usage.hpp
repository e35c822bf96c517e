#pragma once
// The usage chart from the server's facts: the runs as they came, and the research and the company
// look-ups summed by local day over the window from `first` to `today`.

#include "analytics/calendar.hpp"
#include "core/usage.hpp"

namespace quorvel::analytics {

// One research day and one look-up day for every day from `first` to `today`, both included; an
// entry whose local day lies outside them counts in none.
core::usage::Usage usage_of(core::usage::UsageFacts facts, Day first, Day today);

}  // namespace quorvel::analytics
