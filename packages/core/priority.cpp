#include "core/priority.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::priority {

QV_JSON_DEFINE(Tier)
QV_JSON_DEFINE(Band)

}  // namespace quorvel::core::priority
