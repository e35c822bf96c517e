#include "core/proposals.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::proposals {

QV_JSON_DEFINE(Action)

}  // namespace quorvel::core::proposals
