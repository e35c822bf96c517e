/*
 * Gives the voice header's four QV_JSON lines their QV_JSON_DEFINE counterparts.
 */
#include "core/strategy/voice.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::strategy::voice {

QV_JSON_DEFINE(Trait)
QV_JSON_DEFINE(Tone)
QV_JSON_DEFINE(Situation)
QV_JSON_DEFINE(Voice)

}  // namespace quorvel::core::strategy::voice
