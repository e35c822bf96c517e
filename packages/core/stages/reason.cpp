/*
 * Expands QV_JSON_DEFINE once for each type that reason.hpp marks with QV_JSON, payloads and
 * variant alike.
 */
#include "core/stages/reason.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::stages::reason {

QV_JSON_DEFINE(LeadCounts)
QV_JSON_DEFINE(OwnerCounts)
QV_JSON_DEFINE(WindowCounts)
QV_JSON_DEFINE(Bare)
QV_JSON_DEFINE(Invitation)
QV_JSON_DEFINE(Silence)
QV_JSON_DEFINE(Reason)

}  // namespace quorvel::core::stages::reason
