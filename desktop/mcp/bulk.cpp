#include "mcp/bulk.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/router.hpp"
#include "state/bulk.hpp"
#include "state/proposals.hpp"

namespace quorvel::mcp {

QV_JSON_DEFINE(SchedulesBulkArgs)
QV_JSON_DEFINE(ProposalsBulkArgs)
QV_JSON_DEFINE(ActivitiesArgs)
QV_JSON_DEFINE(ScheduleActivitiesArgs)

Task<bulk::Many> cancel_schedules(Server& server, SchedulesBulkArgs args) {
  return server.state()->bulk->cancel_schedules(std::move(args.schedules));
}

Task<bulk::Many> cancel_proposals(Server& server, ProposalsBulkArgs args) {
  return server.state()->proposals->cancel(std::move(args.proposals));
}

Task<bulk::Many> archive_activities(Server& server, ActivitiesArgs args) {
  return server.state()->bulk->archive_activities(std::move(args.activities));
}

Task<bulk::Many> snooze_activities(Server& server, ActivitiesArgs args) {
  return server.state()->bulk->snooze_activities(std::move(args.activities));
}

Task<bulk::Many> settle_activities(Server& server, ActivitiesArgs args) {
  return server.state()->bulk->settle_activities(std::move(args.activities));
}

Task<bulk::Bulk> schedule_activities(Server& server, ScheduleActivitiesArgs args) {
  return server.state()->bulk->schedule_activities(std::move(args.activities), std::move(args.engage), args.settle);
}

Task<bulk::Bulk> retry_schedules(Server& server, SchedulesBulkArgs args) {
  return server.state()->bulk->retry_schedules(std::move(args.schedules));
}

}  // namespace quorvel::mcp
