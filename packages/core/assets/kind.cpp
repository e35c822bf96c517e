/*
 * Supplies the QV_JSON_DEFINE line for Kind, declared in its header.
 */
#include "core/assets/kind.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::assets {

QV_JSON_DEFINE(Kind)

}  // namespace quorvel::core::assets
