/*
 * Expands QV_JSON_DEFINE for Versioned, which strategy.hpp marks with QV_JSON.
 */
#include "core/strategy.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::strategy {

QV_JSON_DEFINE(Versioned)

}  // namespace quorvel::core::strategy
