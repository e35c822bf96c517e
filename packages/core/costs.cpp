/*
 * Holds the JSON definitions for the cost records described in costs.hpp.
 */
#include "core/costs.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::costs {

QV_JSON_DEFINE(Costs)
QV_JSON_DEFINE(DayCharge)
QV_JSON_DEFINE(LeadDay)
QV_JSON_DEFINE(CostFacts)

}  // namespace quorvel::core::costs
