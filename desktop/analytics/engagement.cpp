/*
 * Counts server facts into days, a lead funnel, weekly list growth and run-order tiers. count_days
 * and count_leads both turn instants into local dates first, then into an index in a preallocated,
 * gapless vector, and drop what falls outside it. Every tally goes through bump, so all of them
 * saturate alike. The functions share no state, and the order of their input does not affect the
 * results.
 */
#include "analytics/engagement.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace quorvel::analytics {

namespace {

using core::analytics::Collected;
using core::analytics::Standing;
using core::proposals::Status;

// Counts stop at the largest 32-bit value rather than wrapping.
void bump(std::uint32_t& count) {
  if (count != std::numeric_limits<std::uint32_t>::max()) ++count;
}

// One day's counts, beside the calendar's Day.
using DayCounts = core::analytics::Day;
using Counter = std::uint32_t DayCounts::*;

// The one outcome a proposed activity counts under: the furthest it got.
Counter outcome_of(const Collected& item) {
  // The order of these tests is the rule: an item both engaged and scheduled counts as engaged
  // alone. The proposal's own status matters only when none of the four flags is set.
  if (item.commented) return &DayCounts::commented;
  if (item.engaged) return &DayCounts::engaged;
  if (item.scheduled) return &DayCounts::scheduled;
  if (item.settled) return &DayCounts::skipped;
  // Dereferences the proposal, so callers must check proposed() first.
  switch (*item.proposal) {
    case Status::writing: return &DayCounts::writing;
    case Status::written: return &DayCounts::to_review;
    case Status::failed: return &DayCounts::failed;
    case Status::cancelled: break;
  }
  return nullptr;  // never asked: a cancelled proposal is no proposal here
}

bool proposed(const Collected& item) { return item.proposal && *item.proposal != Status::cancelled; }

}  // namespace

std::vector<DayCounts> count_days(std::span<const Collected> collected, Day first, Day today) {
  std::vector<DayCounts> days;
  // A window that ends before it starts gives no days; without this exit the negative difference
  // would become a huge size.
  if (today < first) return days;
  days.resize(static_cast<std::size_t>((today - first).count()) + 1);
  for (std::size_t i = 0; i < days.size(); ++i) days[i].date = day_key(first + date::days{static_cast<int>(i)});
  for (const auto& item : collected) {
    const auto day = local_date(item.at);
    if (!day || *day < first || today < *day) continue;
    auto& counts = days[static_cast<std::size_t>((*day - first).count())];
    bump(counts.collected);
    if (!proposed(item)) continue;
    bump(counts.proposed);
    // proposed() has ruled out a missing or cancelled proposal, so outcome_of returns a real
    // member here. Each proposed item thus adds to `proposed` and to exactly one outcome.
    bump(counts.*outcome_of(item));
  }
  return days;
}

core::analytics::Leads count_leads(std::span<const Standing> standings, Day today) {
  core::analytics::Leads out;
  auto& funnel = out.funnel;
  for (const auto& lead : standings) {
    if (lead.removed_at) continue;
    bump(funnel.listed);
    // Comments are counted before the activity test, so a lead that is not active can appear in
    // them while the funnel stops at `listed`.
    if (lead.commented) {
      bump(out.comments.commented);
      if (lead.responded) bump(out.comments.responded);
    }
    // Each funnel step requires the one before, so the numbers can only shrink from listed to
    // responded.
    if (!lead.active) continue;
    bump(funnel.active);
    if (!lead.engaged) continue;
    bump(funnel.engaged);
    if (lead.responded) bump(funnel.responded);
  }

  // The first week holds the earliest local day any lead was added, removed leads included; only
  // the last weeks_shown of them are answered, so the work stays bounded however old the list is.
  const Day last_week = period_start(PeriodKind::week, today);
  std::optional<Day> earliest;
  for (const auto& lead : standings) {
    const auto day = local_date(lead.added_at);
    if (day && (!earliest || *day < *earliest)) earliest = day;
  }
  Day first_week = earliest ? period_start(PeriodKind::week, *earliest) : last_week;
  // Happens when every dated lead was added after this week; the funnel is still answered, with no
  // weeks.
  if (last_week < first_week) return out;
  const auto span_weeks = (last_week - first_week).count() / 7;
  // A list whose first week lies 39 weeks back is cut to start 25 weeks back, which makes 26 with
  // this one.
  if (span_weeks >= weeks_shown) first_week = last_week - date::days{7 * (weeks_shown - 1)};

  const auto count = static_cast<std::size_t>((last_week - first_week).count() / 7) + 1;
  out.weeks.resize(count);
  for (std::size_t i = 0; i < count; ++i)
    out.weeks[i].start = day_key(first_week + date::days{7 * static_cast<int>(i)});
  const auto week_of = [&](std::int64_t ms) -> core::analytics::Week* {
    const auto day = local_date(ms);
    if (!day) return nullptr;
    const Day start = period_start(PeriodKind::week, *day);
    if (start < first_week || last_week < start) return nullptr;
    return &out.weeks[static_cast<std::size_t>((start - first_week).count() / 7)];
  };
  for (const auto& lead : standings) {
    if (auto* week = week_of(lead.added_at)) bump(week->added);
    // Adding and removing are placed separately, so a removal still counts when the lead's own
    // start week was cut off.
    if (lead.removed_at)
      if (auto* week = week_of(*lead.removed_at)) bump(week->removed);
  }
  return out;
}

core::priority::Tiers count_tiers(std::span<const core::priority::RunOrderEntry> order) {
  core::priority::Tiers tiers;
  for (const auto& entry : order) {
    using core::priority::Tier;
    switch (entry.tier) {
      case Tier::fresh: bump(tiers.fresh); break;
      case Tier::active: bump(tiers.active); break;
      case Tier::quiet: bump(tiers.quiet); break;
      case Tier::dormant: bump(tiers.dormant); break;
    }
  }
  return tiers;
}

}  // namespace quorvel::analytics
