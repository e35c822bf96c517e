/*
 * Applies QV_JSON_DEFINE once to each type that runs.hpp marks with QV_JSON.
 */
#include "core/runs.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::runs {

QV_JSON_DEFINE(Trigger)
QV_JSON_DEFINE(Status)
QV_JSON_DEFINE(Run)
QV_JSON_DEFINE(RunPage)
QV_JSON_DEFINE(RunArgs)
QV_JSON_DEFINE(RunChecksArgs)

}  // namespace quorvel::core::runs
