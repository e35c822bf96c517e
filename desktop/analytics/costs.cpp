/*
 * Builds a gapless run of calendar periods, each with its spending and lead counts. costs_by
 * settles the range of period starts and calls period_costs for each one, which rescans the full
 * charge and lead-day vectors, so the work grows with periods times input. No state outlives a
 * call. The lead sets hold views into the caller's strings, so the input vectors must stay
 * unchanged while a call runs.
 */
#include "analytics/costs.hpp"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_set>

namespace quorvel::analytics::costs {

namespace {

// Narrows a set size to 32 bits, stopping at the largest value instead of wrapping.
std::uint32_t count(std::size_t n) {
  return std::uint32_t(std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

std::unordered_set<std::string_view> leads_in(const std::vector<LeadDay>& days, Day start, PeriodKind kind) {
  std::unordered_set<std::string_view> leads;
  for (const auto& d : days)
    if (period_start(kind, d.day) == start) leads.insert(d.lead_id);
  return leads;
}

// The start `n` periods before `start`, or none when that leaves the calendar.
std::optional<Day> periods_before(PeriodKind kind, Day start, unsigned n) {
  Day back = start;
  switch (kind) {
    case PeriodKind::day:
      back = start - date::days(n);
      break;
    case PeriodKind::week:
      back = start - date::days(7 * n);
      break;
    case PeriodKind::month:
      // Month arithmetic keeps the day number, which works because `start` is the first of a
      // month; 31 March less one month would give the invalid 31 February.
      back = Day(date::year_month_day(start) - date::months(n));
      break;
  }
  if (!in_calendar(back)) return std::nullopt;
  return back;
}

}  // namespace

std::size_t kept(PeriodKind kind) { return kind == PeriodKind::day ? 30 : 12; }

std::vector<Period> costs_by(PeriodKind kind, const std::vector<Charge>& charges, const std::vector<LeadDay>& posted,
                             const std::vector<LeadDay>& responded, Day today) {
  std::vector<Period> periods;
  if (charges.empty()) return periods;
  Day first = period_start(kind, charges.front().day);
  // Charges may come in any order, so the earliest period is searched for, not read from the
  // front.
  for (const auto& c : charges) first = std::min(first, period_start(kind, c.day));
  const Day current = period_start(kind, today);
  if (first > current) return periods;
  // Only the last few starts are kept, so the walk begins no earlier than the first of them: a
  // charge dated centuries back costs no more than one of yesterday.
  if (auto earliest_kept = periods_before(kind, current, unsigned(kept(kind) - 1)); earliest_kept && *earliest_kept > first)
    first = *earliest_kept;
  for (std::optional<Day> start = first; start && *start <= current; start = next_period_start(kind, *start))
    periods.push_back(period_costs(*start, kind, charges, posted, responded));
  return periods;
}

Period period_costs(Day start, PeriodKind kind, const std::vector<Charge>& charges,
                    const std::vector<LeadDay>& posted, const std::vector<LeadDay>& responded) {
  const auto active = leads_in(posted, start, kind);
  const auto responding = leads_in(responded, start, kind);
  std::unordered_set<std::string_view> checked;
  Period p;
  p.start = day_key(start);
  for (const auto& c : charges) {
    if (period_start(kind, c.day) != start) continue;
    checked.insert(c.lead_id);
    p.spent_usd += c.usd;
    // A lead that posted anywhere in the period makes all its charges there non-silent, even those
    // dated before the post.
    if (!active.contains(c.lead_id)) p.silent_usd += c.usd;
  }
  p.checked = count(checked.size());
  p.active = count(active.size());
  p.responded = count(responding.size());
  // Silent spending stays in the numerator: 1.75 dollars over 2 active leads gives 0.875. With no
  // such lead the ratio stays unset.
  if (p.active > 0) p.per_active_usd = p.spent_usd / p.active;
  if (p.responded > 0) p.per_responded_usd = p.spent_usd / p.responded;
  return p;
}

Day first_needed(Day today) {
  const Day daily = window_start(30, today);
  const Day sunday = period_start(PeriodKind::week, today);
  // The 11 here and below, like the 30 above, must move together with kept(): 12 periods reach 11
  // starts back from the current one.
  const Day weekly = periods_before(PeriodKind::week, sunday, 11).value_or(sunday);
  const Day first_of_month = period_start(PeriodKind::month, today);
  const Day monthly = periods_before(PeriodKind::month, first_of_month, 11).value_or(first_of_month);
  return std::min({daily, weekly, monthly});
}

}  // namespace quorvel::analytics::costs
