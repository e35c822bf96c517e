/*
 * Gives the JSON arguments of the bulk tools their shape. Each struct holds the values that were
 * read, and its describe() ties them to their JSON keys and help texts, so key, text and member
 * are changed in one place. The QV_JSON line after each struct has its counterpart in bulk.cpp.
 */
#pragma once
// The bulk tools' argument records, each carrying one selection. The main catalogue's rows bind each
// to one use-case of the bulk service, given nothing but its record's fields.

#include <optional>

#include "core/bulk.hpp"
#include "core/json/record.hpp"
#include "core/schedules.hpp"
#include "runtime/asio.hpp"

namespace quorvel::mcp {

class Server;

namespace json = quorvel::core::json;
namespace bulk = quorvel::core::bulk;

// Shared by both records that select activities, so that their help texts cannot drift apart.
inline constexpr std::string_view activities_description =
    "Which activities: `{ \"from\": \"review\", \"importance\": \"low\" }` for those waiting for review\nat one "
    "importance (null for all of them), or `{ \"from\": \"ids\", \"activityIds\": [\"…\"] }`.";

struct SchedulesBulkArgs {
  bulk::Schedules schedules;
  static constexpr auto describe() {
    // closed() makes an unknown key an error: `{"schedules": {"from": "all"}, "limit": 5}` is
    // refused instead of running without the limit its caller expected.
    return json::record<SchedulesBulkArgs>(
               "", json::field<&SchedulesBulkArgs::schedules>(
                       "schedules", "Which schedules: `{ \"from\": \"all\" }` for every one the tool applies to, "
                                    "or\n`{ \"from\": \"ids\", \"scheduleIds\": [\"…\"] }`."))
        .closed();
  }
};
QV_JSON(SchedulesBulkArgs);

struct ProposalsBulkArgs {
  bulk::Proposals proposals;
  static constexpr auto describe() {
    return json::record<ProposalsBulkArgs>(
               "", json::field<&ProposalsBulkArgs::proposals>(
                       "proposals", "Which proposals: `{ \"from\": \"all\" }` for every one waiting to be written or "
                                    "being\nwritten, or `{ \"from\": \"ids\", \"proposalIds\": [\"…\"] }`."))
        .closed();
  }
};
QV_JSON(ProposalsBulkArgs);

struct ActivitiesArgs {
  bulk::Activities activities;
  static constexpr auto describe() {
    return json::record<ActivitiesArgs>("", json::field<&ActivitiesArgs::activities>("activities",
                                                                                     activities_description))
        .closed();
  }
};
QV_JSON(ActivitiesArgs);

struct ScheduleActivitiesArgs {
  bulk::Activities activities;
  // Empty when the key is null or absent, and then each activity gets what its own proposal
  // suggests; a value is sent alike to all of them.
  std::optional<quorvel::core::schedules::Engage> engage;
  // The default does not make the key optional: a call without `settle` is refused as missing a
  // field.
  bool settle = false;
  static constexpr auto describe() {
    return json::record<ScheduleActivitiesArgs>(
               "", json::field<&ScheduleActivitiesArgs::activities>("activities", activities_description),
               json::field<&ScheduleActivitiesArgs::engage>(
                   "engage",
                   "What to send to every one of them, e.g. `{ \"reaction\": \"like\", \"repost\": false,\n\"comment\": "
                   "null }` to only like them all; null to send each what you suggested for it\n(its suggested "
                   "reaction, then the repost or your pick of a comment, as its proposal says)."),
               json::field<&ScheduleActivitiesArgs::settle>(
                   "settle", "True to also settle each one scheduled, so it leaves the review; false to leave them "
                             "in\nit."))
        .closed();
  }
};
QV_JSON(ScheduleActivitiesArgs);

}  // namespace quorvel::mcp
