#include "core/stages/reason.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::stages::reason {

QV_JSON_DEFINE(LeadCounts)
QV_JSON_DEFINE(OwnerCounts)
QV_JSON_DEFINE(WindowCounts)

}  // namespace quorvel::core::stages::reason
