/*
 * Applies QV_JSON_DEFINE to the types schedules.hpp marks with QV_JSON.
 */
#include "core/schedules.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::schedules {

QV_JSON_DEFINE(Status)
QV_JSON_DEFINE(Schedule)
QV_JSON_DEFINE(Engage)

}  // namespace quorvel::core::schedules
