#pragma once
// The stage tools: a lead's stage, connection readings, marks, the warm leads to connect with and
// the organisation's stage rule, each through the same use-case as the page's stage commands. No
// tool sets a stage: the API server decides it.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"
#include "core/stages/connection.hpp"
#include "core/stages/ids.hpp"
#include "core/stages/mark.hpp"
#include "core/stages/rule.hpp"

namespace quorvel::mcp {

class Router;

namespace stages {

namespace json = quorvel::core::json;
namespace records = quorvel::core::stages;

// How many readings one call of record_connections may carry.
inline constexpr std::size_t most_readings = 500;

struct LeadStageArgs {
  quorvel::core::ids::LeadId lead_id;
  static constexpr auto describe() {
    return json::record<LeadStageArgs>("", json::field<&LeadStageArgs::lead_id>("leadId", "The lead's id, from list_leads."))
        .closed();
  }
};
QV_JSON(LeadStageArgs);

struct ReadingsArgs {
  std::vector<records::connection::ConnectionReading> readings;
  static constexpr auto describe() {
    return json::record<ReadingsArgs>(
               "", json::field<&ReadingsArgs::readings>("readings", "The readings to record, at most 500 at once."))
        .closed();
  }
};
QV_JSON(ReadingsArgs);

struct LeadMarksArgs {
  std::vector<quorvel::core::ids::LeadId> lead_ids;
  records::mark::Mark mark{};
  static constexpr auto describe() {
    return json::record<LeadMarksArgs>(
               "", json::field<&LeadMarksArgs::lead_ids>("leadIds", "The leads' ids, from list_leads: 1 to 100 at once."),
               json::field<&LeadMarksArgs::mark>(
                   "mark",
                   "`messaged` (the user sent the leads the first message) or `converted` (the leads became\n"
                   "customers)."))
        .closed();
  }
};
QV_JSON(LeadMarksArgs);

struct LeadsToConnectArgs {
  std::optional<std::string> cursor;
  static constexpr auto describe() {
    return json::record<LeadsToConnectArgs>(
               "", json::field<&LeadsToConnectArgs::cursor>(
                       "cursor", "Where the page starts: the `next` of the page before; the first page when left out.")
                       .or_default())
        .closed();
  }
};
QV_JSON(LeadsToConnectArgs);

struct StageRuleArgs {
  records::rule::StageRule stage_rule;
  static constexpr auto describe() {
    return json::record<StageRuleArgs>(
               "", json::field<&StageRuleArgs::stage_rule>(
                       "stageRule", "All six stage settings at once, as get_stage_rule returns them."))
        .closed();
  }
};
QV_JSON(StageRuleArgs);

inline constexpr std::string_view too_many_readings = "send at most 500 readings at once";

}  // namespace stages

// The eight stage tools, in the order they are registered.
Router stages_tool_router();

}  // namespace quorvel::mcp
