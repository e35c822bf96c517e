/*
 * Lays out one empty record per day for research and look-ups, then adds each fact to the day it
 * was created on, while runs pass through untouched. The days must exist before the facts are
 * placed, because place() checks against their number.
 */
#include "analytics/usage.hpp"

namespace quorvel::analytics {

namespace usage = quorvel::core::usage;

namespace {

// The entry's place among the window's days, when it has one.
std::optional<std::size_t> place(std::int64_t created_at, Day first, std::size_t days) {
  const auto day = local_date(created_at);
  // Days before `first` are dropped before the cast, where a negative difference would wrap to a
  // huge index.
  if (!day || *day < first) return std::nullopt;
  const auto at = std::size_t((*day - first).count());
  if (at >= days) return std::nullopt;
  return at;
}

}  // namespace

usage::Usage usage_of(usage::UsageFacts facts, Day first, Day today) {
  usage::Usage out;
  // Dividing as a double keeps the cents: 1250 gives 12.5.
  out.budget_usd = double(facts.run_budget_cents) / 100;
  out.runs = std::move(facts.runs);
  for (Day day = first; day <= today; day += date::days(1)) {
    out.research.push_back({day_key(day), 0, 0, 0});
    out.lookups.push_back({day_key(day), 0, 0});
  }
  for (const auto& r : facts.researches) {
    const auto at = place(r.created_at, first, out.research.size());
    if (!at) continue;
    auto& d = out.research[*at];
    ++d.researches;
    d.returned += r.research.returned;
    // A cost Apify did not tell adds nothing.
    if (r.research.cost_usd) d.cost_usd += *r.research.cost_usd;
  }
  for (const auto& l : facts.lookups) {
    const auto at = place(l.created_at, first, out.lookups.size());
    if (!at) continue;
    ++out.lookups[*at].lookups;
    out.lookups[*at].cost_usd += l.cost_usd;
  }
  return out;
}

}  // namespace quorvel::analytics
