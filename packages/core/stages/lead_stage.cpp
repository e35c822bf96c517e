/*
 * Defines the JSON support for the four records that make up a lead's stage.
 */
#include "core/stages/lead_stage.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::stages {

QV_JSON_DEFINE(MemberConnection)
QV_JSON_DEFINE(LeadMark)
QV_JSON_DEFINE(StageChange)
QV_JSON_DEFINE(LeadStage)

}  // namespace quorvel::core::stages
