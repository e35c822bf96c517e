#pragma once
// The analytics facts the reports are computed from, under the scope's organisation; `since` is
// the local midnight of the window's first day, in milliseconds since 1970.

#include <cstdint>

#include "core/analytics.hpp"
#include "core/costs.hpp"
#include "core/coverage.hpp"
#include "core/usage.hpp"
#include "transport/api.hpp"

namespace quorvel::remote::analytics {

// GET /analytics/costs?since=…&offset=…, the offset in minutes east of UTC.
Task<core::costs::CostFacts> costs(const cloud::Scope& scope, std::int64_t since, std::int32_t offset);
// GET /analytics/coverage?since=…
Task<core::coverage::CoverageFacts> coverage(const cloud::Scope& scope, std::int64_t since);
// GET /analytics/engagement?since=…
Task<core::analytics::EngagementFacts> engagement(const cloud::Scope& scope, std::int64_t since);
// GET /analytics/usage?since=…
Task<core::usage::UsageFacts> usage(const cloud::Scope& scope, std::int64_t since);

}  // namespace quorvel::remote::analytics
