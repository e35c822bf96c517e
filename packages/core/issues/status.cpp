/*
 * Defines the JSON operations for the issue statuses status.hpp declares.
 */
#include "core/issues/status.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::issues::status {

QV_JSON_DEFINE(Status)

}  // namespace quorvel::core::issues::status
