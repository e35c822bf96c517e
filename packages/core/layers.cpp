#include "core/layers.hpp"

#include "core/json/codec.hpp"

namespace quorvel_core::layers {

QV_JSON_DEFINE(Layer)

}  // namespace quorvel_core::layers
