/*
 * Asks for the facts behind each report with a single GET. Every call writes its numbers as
 * decimal query values, and the template argument given to get decides which record the answer is
 * read into.
 */
#include "remote/analytics.hpp"

#include <string>

namespace quorvel::remote::analytics {

// The offset keeps its sign: five hours west of UTC goes out as offset=-300.
Task<core::costs::CostFacts> costs(const cloud::Scope& scope, std::int64_t since, std::int32_t offset) {
  return get<core::costs::CostFacts>(scope, path_with_query("/analytics/costs", {{"since", std::to_string(since)},
                                                                                {"offset", std::to_string(offset)}}));
}

Task<core::coverage::CoverageFacts> coverage(const cloud::Scope& scope, std::int64_t since) {
  return get<core::coverage::CoverageFacts>(scope,
                                            path_with_query("/analytics/coverage", {{"since", std::to_string(since)}}));
}

Task<core::analytics::EngagementFacts> engagement(const cloud::Scope& scope, std::int64_t since) {
  return get<core::analytics::EngagementFacts>(
      scope, path_with_query("/analytics/engagement", {{"since", std::to_string(since)}}));
}

Task<core::usage::UsageFacts> usage(const cloud::Scope& scope, std::int64_t since) {
  return get<core::usage::UsageFacts>(scope, path_with_query("/analytics/usage", {{"since", std::to_string(since)}}));
}

}  // namespace quorvel::remote::analytics
