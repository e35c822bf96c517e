/*
 * Expands QV_JSON_DEFINE once for each type that rule.hpp marks with QV_JSON.
 */
#include "core/stages/rule.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::stages::rule {

QV_JSON_DEFINE(WarmRule)
QV_JSON_DEFINE(ColdRule)
QV_JSON_DEFINE(StageRule)
QV_JSON_DEFINE(StageCount)
QV_JSON_DEFINE(StagePreview)

}  // namespace quorvel::core::stages::rule
