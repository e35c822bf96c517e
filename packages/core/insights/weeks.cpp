#include "core/insights/weeks.hpp"

#include "core/json/codec.hpp"

namespace quorvel_core::insights::weeks {

QV_JSON_DEFINE(Week)

}  // namespace quorvel_core::insights::weeks
