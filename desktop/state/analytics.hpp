#pragma once
// The analytics service: the reports computed in the application from the facts the API server
// answers for a window of local days ending today. Every call fetches afresh; nothing is kept but
// the run-order snapshot, which is the lead list's.

#include <cstdint>

#include "core/analytics.hpp"
#include "core/costs.hpp"
#include "core/coverage.hpp"
#include "core/usage.hpp"
#include "runtime/asio.hpp"

namespace quorvel::state {

struct Shared;

class Analytics {
 public:
  explicit Analytics(Shared& shared) : shared_(shared) {}

  // How far the run budget goes over the last `days` local days (0 counting as 1).
  Task<core::coverage::BudgetCoverage> coverage(std::uint32_t days);
  // Engagement day by day, the list of leads counted, the tiers now and the stage flow, over the
  // last `days` local days (0 counting as 1); the facts and the run order are fetched at once.
  Task<core::analytics::Analytics> analytics(std::uint32_t days);
  // What checking the leads cost against what it brought, by day, week and month (state/costs.cpp).
  Task<core::costs::Costs> costs();
  // What Apify was paid over the last `days` local days (0 counting as 1): the runs, and the
  // research and the look-ups day by day (state/usage.cpp).
  Task<core::usage::Usage> usage(std::uint32_t days);

 private:
  Shared& shared_;
};

}  // namespace quorvel::state
