/*
 * Expands the JSON definitions of the eleven types its header declares with `QV_JSON`, from the
 * single day to the server's facts.
 */
#include "core/analytics.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::analytics {

QV_JSON_DEFINE(Day)
QV_JSON_DEFINE(Funnel)
QV_JSON_DEFINE(Comments)
QV_JSON_DEFINE(Week)
QV_JSON_DEFINE(Leads)
QV_JSON_DEFINE(StageMoveCount)
QV_JSON_DEFINE(Analytics)
QV_JSON_DEFINE(Period)
QV_JSON_DEFINE(Collected)
QV_JSON_DEFINE(Standing)
QV_JSON_DEFINE(EngagementFacts)

}  // namespace quorvel::core::analytics
