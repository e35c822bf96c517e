#include "core/issues/priority.hpp"

#include "core/json/codec.hpp"

namespace quorvel_core::issues::priority {

QV_JSON_DEFINE(Priority)

}  // namespace quorvel_core::issues::priority
