#include "core/engagements.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::engagements {

QV_JSON_DEFINE(Reaction)
QV_JSON_DEFINE(Content)

}  // namespace quorvel::core::engagements
