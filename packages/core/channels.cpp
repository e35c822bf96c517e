#include "core/channels.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::channels {

QV_JSON_DEFINE(Platform)

}  // namespace quorvel::core::channels
