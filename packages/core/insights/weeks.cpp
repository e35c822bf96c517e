/*
 * Expands the JSON definition for Week, apart from the header.
 */
#include "core/insights/weeks.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::insights::weeks {

QV_JSON_DEFINE(Week)

}  // namespace quorvel::core::insights::weeks
