/*
 * Expands the JSON definitions for the three types the header declares.
 */
#include "core/insights/times.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::insights::times {

QV_JSON_DEFINE(Weekday)
QV_JSON_DEFINE(Slot)
QV_JSON_DEFINE(BestTime)

}  // namespace quorvel::core::insights::times
