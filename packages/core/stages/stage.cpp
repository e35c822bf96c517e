/*
 * Expands QV_JSON_DEFINE for Stage, which stage.hpp marks with QV_JSON.
 */
#include "core/stages/stage.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::stages::stage {

QV_JSON_DEFINE(Stage)

}  // namespace quorvel::core::stages::stage
