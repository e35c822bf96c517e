/*
 * Pairs each QV_JSON line of the activities header with its definition, keeping the codec include
 * here.
 */
#include "core/activities.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::activities {

QV_JSON_DEFINE(Kind)
QV_JSON_DEFINE(Importance)
QV_JSON_DEFINE(ReactionCount)
QV_JSON_DEFINE(Engagement)
QV_JSON_DEFINE(Counted)
QV_JSON_DEFINE(Target)
QV_JSON_DEFINE(Activity)

}  // namespace quorvel::core::activities
