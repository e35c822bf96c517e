#include "core/channels.hpp"

#include "core/json/codec.hpp"

namespace quorvel_core::channels {

QV_JSON_DEFINE(Platform)

}  // namespace quorvel_core::channels
