#include "mcp/channels.hpp"

#include "core/json/codec.hpp"

namespace quorvel::mcp {

QV_JSON_DEFINE(ChannelOwnerArgs)

}  // namespace quorvel::mcp
