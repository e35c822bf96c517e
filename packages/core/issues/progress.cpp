/*
 * Defines the JSON operations for the `Progress` that its header declares.
 */
#include "core/issues/progress.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::issues::issue {

QV_JSON_DEFINE(Progress)

}  // namespace quorvel::core::issues::issue
