/*
 * Expands QV_JSON_DEFINE once for each record that org.hpp marks with QV_JSON, and in the same
 * order.
 */
#include "core/strategy/org.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::strategy::org {

QV_JSON_DEFINE(Alternative)
QV_JSON_DEFINE(Differentiator)
QV_JSON_DEFINE(Positioning)
QV_JSON_DEFINE(Audience)
QV_JSON_DEFINE(Proof)
QV_JSON_DEFINE(Message)
QV_JSON_DEFINE(Messaging)
QV_JSON_DEFINE(Goal)
QV_JSON_DEFINE(ChannelNote)
QV_JSON_DEFINE(Strategy)

}  // namespace quorvel::core::strategy::org
