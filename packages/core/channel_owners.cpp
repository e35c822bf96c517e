/*
 * Defines the JSON support that channel_owners.hpp declares for Owner.
 */
#include "core/channel_owners.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::channels {

QV_JSON_DEFINE(Owner)

}  // namespace quorvel::core::channels
