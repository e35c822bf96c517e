#include "mcp/activities.hpp"

#include "core/json/codec.hpp"

namespace quorvel::mcp::activities {

QV_JSON_DEFINE(ActivityArgs)
QV_JSON_DEFINE(CountActivityArgs)
QV_JSON_DEFINE(Item)

}  // namespace quorvel::mcp::activities
