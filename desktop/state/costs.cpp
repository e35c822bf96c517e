/*
 * Fetches the charges and lead days in one request and builds the cost lists by day, week and
 * month from them in memory. The three lists share the same rows and the same today, and a failed
 * scope or request ends the call before any is built.
 */
#include "state/analytics.hpp"

#include "analytics/calendar.hpp"
#include "analytics/costs.hpp"
#include "transport/cloud.hpp"
#include "remote/analytics.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace calendar = quorvel::analytics;
namespace costs = quorvel::analytics::costs;

Task<core::costs::Costs> Analytics::costs() {
  // Today is read once: every list ends with its period.
  const auto today = calendar::local_today();
  // Derived from the same today as the lists, so the span asked for and the span shown cannot part
  // when midnight passes during the call.
  const auto since = calendar::since_ms(costs::first_needed(today));
  const auto offset = calendar::utc_offset_minutes();
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto facts, co_await remote::analytics::costs(scope, since, offset));

  // An entry whose day does not read is left out; the rest keep the server's order.
  std::vector<costs::Charge> charges;
  // Lead ids are moved out here and in lead_days, so the rows of facts are not to be read
  // afterwards.
  for (auto& c : facts.charges)
    if (auto day = calendar::parse_day(c.day)) charges.push_back({std::move(c.lead_id), c.usd, *day});
  auto lead_days = [](std::vector<core::costs::LeadDay>& from) {
    std::vector<costs::LeadDay> out;
    for (auto& d : from)
      if (auto day = calendar::parse_day(d.day)) out.push_back({std::move(d.lead_id), *day});
    return out;
  };
  const auto posted = lead_days(facts.posted);
  const auto responded = lead_days(facts.responded);

  core::costs::Costs out;
  out.days = costs::costs_by(calendar::PeriodKind::day, charges, posted, responded, today);
  out.weeks = costs::costs_by(calendar::PeriodKind::week, charges, posted, responded, today);
  out.months = costs::costs_by(calendar::PeriodKind::month, charges, posted, responded, today);
  co_return out;
}

}  // namespace quorvel::state
