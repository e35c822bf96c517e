#include "core/issues/status.hpp"

#include "core/json/codec.hpp"

namespace quorvel_core::issues::status {

QV_JSON_DEFINE(Status)

}  // namespace quorvel_core::issues::status
