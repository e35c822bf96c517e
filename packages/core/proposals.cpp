#include "core/proposals.hpp"

#include "core/json/codec.hpp"

namespace quorvel_core::proposals {

QV_JSON_DEFINE(Action)

}  // namespace quorvel_core::proposals
