#include "core/visits.hpp"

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

}  // namespace quorvel::core::visits
