/*
 * Applies QV_JSON_DEFINE once to each type the header passes to QV_JSON.
 */
#include "core/strategy/pillars.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::strategy::pillars {

QV_JSON_DEFINE(Purpose)
QV_JSON_DEFINE(Format)
QV_JSON_DEFINE(Pillar)

}  // namespace quorvel::core::strategy::pillars
