#include "mcp/schedules.hpp"

#include "core/json/codec.hpp"

namespace quorvel::mcp {

QV_JSON_DEFINE(ScheduleEngagementArgs)
QV_JSON_DEFINE(ScheduleArgs)
QV_JSON_DEFINE(SchedulesArgs)

}  // namespace quorvel::mcp
