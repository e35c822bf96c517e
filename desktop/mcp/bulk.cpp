#include "mcp/bulk.hpp"

#include "core/json/codec.hpp"

namespace quorvel::mcp {

QV_JSON_DEFINE(SchedulesBulkArgs)
QV_JSON_DEFINE(ProposalsBulkArgs)
QV_JSON_DEFINE(ActivitiesArgs)
QV_JSON_DEFINE(ScheduleActivitiesArgs)

}  // namespace quorvel::mcp
