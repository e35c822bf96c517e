#pragma once
// The cost analytics: what checking the leads on Apify cost against what the checks brought, period
// by period of the local calendar, from the charges and lead days the server answers.

#include <string>
#include <vector>

#include "analytics/calendar.hpp"
#include "core/analytics.hpp"

namespace quorvel::analytics::costs {

// One priced check, its day read from the server's day key.
struct Charge {
  std::string lead_id;
  double usd = 0;
  Day day;
};

// A day on which a lead posted or commented, or responded.
struct LeadDay {
  std::string lead_id;
  Day day;
};

using Period = core::analytics::Period;

// How many periods of each kind a report keeps: the last 30 days, 12 weeks and 12 months.
std::size_t kept(PeriodKind kind);

// The periods of that kind from the first one with a charge to today's, the last kept(kind) of
// them, oldest first; none without charges, or when every charge lies after today's period.
std::vector<Period> costs_by(PeriodKind kind, const std::vector<Charge>& charges, const std::vector<LeadDay>& posted,
                             const std::vector<LeadDay>& responded, Day today);

// One period's costs; sums run in the server's order.
Period period_costs(Day start, PeriodKind kind, const std::vector<Charge>& charges,
                    const std::vector<LeadDay>& posted, const std::vector<LeadDay>& responded);

// The first day whose facts the three lists need: the earliest of the daily, weekly and monthly
// windows' first days.
Day first_needed(Day today);

}  // namespace quorvel::analytics::costs
