#include "mcp/logs.hpp"

#include "core/json/codec.hpp"

namespace quorvel::logs {

QV_JSON_DEFINE(Level)

}  // namespace quorvel::logs

namespace quorvel::mcp::event_log {

QV_JSON_DEFINE(UpdateCheck)
QV_JSON_DEFINE(LogsArgs)
QV_JSON_DEFINE(Entry)
QV_JSON_DEFINE(Logged)

}  // namespace quorvel::mcp::event_log
