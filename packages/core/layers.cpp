/*
 * Gives each record the header marks QV_JSON its QV_JSON_DEFINE.
 */
#include "core/layers.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::layers {

QV_JSON_DEFINE(Layer)
QV_JSON_DEFINE(Layers)
QV_JSON_DEFINE(NewLayer)

}  // namespace quorvel::core::layers
