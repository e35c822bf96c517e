#include "mcp/preferences.hpp"

#include "core/json/codec.hpp"

namespace quorvel::mcp {

QV_JSON_DEFINE(MockArgs)
QV_JSON_DEFINE(DefaultOwnerArgs)
QV_JSON_DEFINE(ModelArgs)
QV_JSON_DEFINE(EffortArgs)

}  // namespace quorvel::mcp
