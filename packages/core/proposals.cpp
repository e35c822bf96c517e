/*
 * Invokes the JSON definition macro for the three enumerations and three records of proposals.
 */
#include "core/proposals.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::proposals {

QV_JSON_DEFINE(Action)
QV_JSON_DEFINE(Kind)
QV_JSON_DEFINE(Status)
QV_JSON_DEFINE(Choice)
QV_JSON_DEFINE(Suggestion)
QV_JSON_DEFINE(Proposal)

}  // namespace quorvel::core::proposals
