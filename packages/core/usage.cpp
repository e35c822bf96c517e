/*
 * Gives each type marked QV_JSON in the header its matching QV_JSON_DEFINE, with the codec
 * included.
 */
#include "core/usage.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::usage {

QV_JSON_DEFINE(RunSpend)
QV_JSON_DEFINE(ResearchDay)
QV_JSON_DEFINE(LookupDay)
QV_JSON_DEFINE(Usage)
QV_JSON_DEFINE(Research)
QV_JSON_DEFINE(Lookup)
QV_JSON_DEFINE(UsageFacts)

}  // namespace quorvel::core::usage
