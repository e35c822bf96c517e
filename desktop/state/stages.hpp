#pragma once
// The stages service: a lead's stage as the API server decides it, the organisation's stage rule,
// marks and connection readings, and the user's warm leads to connect with. The server decides every
// stage; nothing here is cached but the leads in run order, which writes that change leads drop.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/search.hpp"
#include "core/stages/connection.hpp"
#include "core/stages/ids.hpp"
#include "core/stages/lead_stage.hpp"
#include "core/stages/mark.hpp"
#include "core/stages/rule.hpp"
#include "runtime/asio.hpp"
#include "state/through.hpp"
#include "remote/stages.hpp"
#include "remote/settings.hpp"

namespace quorvel::state {

struct Shared;

namespace stages {

// How many leads one call may mark, and how many readings go in one request.
inline constexpr std::size_t most_marked = 100;
inline constexpr std::size_t readings_per_request = 100;

inline constexpr std::string_view no_such_lead = "no such lead";
std::string marks_out_of_range();  // "name 1 to 100 leads at once"

}  // namespace stages

class Stages {
 public:
  explicit Stages(Shared& shared) : shared_(shared) {}

  Task<core::stages::LeadStage> lead_stage(core::ids::LeadId lead);

  // Saves it; announces `settings`, then `leads`.
  Task<void> set_stage_rule(core::stages::rule::StageRule rule);

  // One request per id, all at once; the first failure ends the call. `leads` is announced once
  // anything was sent, whatever the answers.
  Task<void> set_lead_marks(std::vector<core::ids::LeadId> leads, core::stages::mark::Mark mark);
  Task<void> clear_lead_marks(std::vector<core::ids::LeadId> leads, core::stages::mark::Mark mark);

  // Sent in batches, one after another, stopping at the first failure; answers how many readings
  // were of the organisation's leads and announces `leads` when any was.
  Task<std::uint64_t> record_connections(std::vector<core::stages::connection::ConnectionReading> readings);

  // The user's own warm leads in run order, a page of 50 from the lead the cursor names.
  Task<core::search::Page> leads_to_connect(std::optional<std::string> cursor);

 private:
  Task<void> change_marks(std::vector<core::ids::LeadId> leads, core::stages::mark::Mark mark, bool set);

  Shared& shared_;

 public:
  // The use-cases that are one call to the server, after the state they are made with.
  // The saved rule, the default one when the organisation saved none.
  Through<remote::settings::org_settings, Field<&core::settings::OrgSettings::stage_rule>> stage_rule{shared_};
  // What the rule would give, changing nothing.
  Through<remote::stages::preview_stage_rule> preview_stage_rule{shared_};
};

}  // namespace quorvel::state
