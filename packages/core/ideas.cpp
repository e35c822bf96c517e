#include "core/ideas.hpp"

#include "core/json/codec.hpp"

namespace quorvel_core::ideas {

QV_JSON_DEFINE(ContentTag)

}  // namespace quorvel_core::ideas
