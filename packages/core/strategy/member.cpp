/*
 * Expands QV_JSON_DEFINE once for each type that member.hpp marks with QV_JSON.
 */
#include "core/strategy/member.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::strategy::member {

QV_JSON_DEFINE(Aim)
QV_JSON_DEFINE(Fact)
QV_JSON_DEFINE(Pick)
QV_JSON_DEFINE(MemberStrategy)

}  // namespace quorvel::core::strategy::member
