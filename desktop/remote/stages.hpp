#pragma once
// A lead's stage, the stage rule's preview, marks and connection readings, under "/v1/orgs/" and the
// scope's organisation. The rule itself is read and saved with the organisation's settings.

#include <optional>
#include <vector>

#include "core/stages/connection.hpp"
#include "core/stages/ids.hpp"
#include "core/stages/lead_stage.hpp"
#include "core/stages/mark.hpp"
#include "core/stages/rule.hpp"
#include "remote/endpoint.hpp"

namespace quorvel::remote::stages {

// GET /leads/{id}/stage; none when the server does not know the lead.
Task<std::optional<core::stages::LeadStage>> lead_stage(const cloud::Scope& scope, const core::ids::LeadId& lead);
// POST /stages/preview with {"stageRule": rule}.
inline constexpr Post<core::stages::rule::StagePreview, "/stages/preview",
                          Keys<Key<"stageRule", core::stages::rule::StageRule>>>
    preview_stage_rule;
// PUT and DELETE /leads/{id}/marks/{mark}, each with {} as the body; any 2xx is done.
Task<void> set_mark(const cloud::Scope& scope, const core::ids::LeadId& lead, core::stages::mark::Mark mark);
Task<void> clear_mark(const cloud::Scope& scope, const core::ids::LeadId& lead, core::stages::mark::Mark mark);
// POST /leads/connections with {"readings": batch}, one batch of at most batch_size.
Task<core::stages::connection::RecordedReadings> record_connections(
    const cloud::Scope& scope, const std::vector<core::stages::connection::ConnectionReading>& batch);

}  // namespace quorvel::remote::stages
