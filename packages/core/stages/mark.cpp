/*
 * Defines the JSON support for the Mark enum.
 */
#include "core/stages/mark.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::stages::mark {

QV_JSON_DEFINE(Mark)

}  // namespace quorvel::core::stages::mark
