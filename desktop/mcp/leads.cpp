#include "mcp/leads.hpp"

#include "core/json/codec.hpp"

namespace quorvel::mcp::leads {

QV_JSON_DEFINE(LeadActivitiesArgs)
QV_JSON_DEFINE(FindLeadArgs)
QV_JSON_DEFINE(Found)
QV_JSON_DEFINE(RemoveLeadArgs)
QV_JSON_DEFINE(RemoveLeadsArgs)
QV_JSON_DEFINE(ArchivedLeadsArgs)
QV_JSON_DEFINE(BlocklistView)
QV_JSON_DEFINE(RemovedCount)
QV_JSON_DEFINE(ArchivedCount)
QV_JSON_DEFINE(UnarchivedCount)
QV_JSON_DEFINE(AddLeadsArgs)
QV_JSON_DEFINE(BlockArgs)
QV_JSON_DEFINE(BlockedAdded)
QV_JSON_DEFINE(AssignLeadsArgs)
QV_JSON_DEFINE(AssignedCount)

}  // namespace quorvel::mcp::leads
