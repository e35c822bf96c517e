/*
 * Expands the JSON definition for Priority, apart from the header.
 */
#include "core/issues/priority.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::issues::priority {

QV_JSON_DEFINE(Priority)

}  // namespace quorvel::core::issues::priority
