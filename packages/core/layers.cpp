#include "core/layers.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::layers {

QV_JSON_DEFINE(Layer)

}  // namespace quorvel::core::layers
