#include "mcp/keys.hpp"

#include "core/json/codec.hpp"

namespace quorvel::mcp::keys {

QV_JSON_DEFINE(TokenArgs)
QV_JSON_DEFINE(ZezarirKeyArgs)
QV_JSON_DEFINE(PlatformArgs)
QV_JSON_DEFINE(LinkedinConnections)

}  // namespace quorvel::mcp::keys
