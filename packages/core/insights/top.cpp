/*
 * Expands the JSON definitions for Ranked and Top, apart from the header.
 */
#include "core/insights/top.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::insights::top {

QV_JSON_DEFINE(Ranked)
QV_JSON_DEFINE(Top)

}  // namespace quorvel::core::insights::top
