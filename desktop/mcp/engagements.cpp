#include "mcp/engagements.hpp"

#include "core/json/codec.hpp"

namespace quorvel::mcp {

QV_JSON_DEFINE(RecordEngagementArgs)
QV_JSON_DEFINE(ShownRepliesArgs)
QV_JSON_DEFINE(EngagementArgs)
QV_JSON_DEFINE(ByHandOnActivityArgs)
QV_JSON_DEFINE(Responses)
QV_JSON_DEFINE(Notified)

}  // namespace quorvel::mcp
