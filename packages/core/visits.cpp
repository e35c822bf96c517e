/*
 * Gives the header's types their JSON definitions and decides, by exact matching, which hosts
 * count as LinkedIn.
 */
#include "core/visits.hpp"

#include <algorithm>

#include "core/json/codec.hpp"

namespace quorvel::core::visits {

QV_JSON_DEFINE(VisitSource)
QV_JSON_DEFINE(VisitKind)
QV_JSON_DEFINE(LinkedinPlan)
QV_JSON_DEFINE(Level)
QV_JSON_DEFINE(SourceCounts)
QV_JSON_DEFINE(ProfileCounts)
QV_JSON_DEFINE(VisitLimits)
QV_JSON_DEFINE(VisitLevels)
QV_JSON_DEFINE(PartCounts)
QV_JSON_DEFINE(EngagementCounts)
QV_JSON_DEFINE(VisitCountsOfKind)
QV_JSON_DEFINE(DayProfileCounts)
QV_JSON_DEFINE(MemberVisits)
QV_JSON_DEFINE(VisitOrigin)
QV_JSON_DEFINE(SentVisit)
QV_JSON_DEFINE(Recorded)

bool is_linkedin_host(std::string_view host) {
  if (host == linkedin_domain) return true;
  if (!host.ends_with(linkedin_domain)) return false;
  host.remove_suffix(linkedin_domain.size());
  // Without this check "notlinkedin.com" would leave "not", lose its last letter and pass as "no".
  // With it, "de.linkedin.com" leaves "de" and passes, while "a.b.linkedin.com" leaves "a.b" and
  // fails on the dot.
  if (!host.ends_with('.')) return false;
  host.remove_suffix(1);
  // "www" is one of the three-letter labels.
  return (host.size() == 2 || host.size() == 3) &&
         std::ranges::all_of(host, [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace quorvel::core::visits
