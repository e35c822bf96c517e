/*
 * Defines the JSON support that channels.hpp declares for its types.
 */
#include "core/channels.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::channels {

QV_JSON_DEFINE(Platform)
QV_JSON_DEFINE(Channel)
QV_JSON_DEFINE(Channels)

}  // namespace quorvel::core::channels
