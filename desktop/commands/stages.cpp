/*
 * Registers the stage commands and adapts the two that mark or unmark many leads at once. Those
 * receive ids as plain texts, turn them into typed ids and pass them to the stage state with the
 * mark. The conversion finishes before the state is called, so one bad id refuses the whole call
 * and no lead is changed.
 */
#include "commands/all.hpp"

#include <string>
#include <vector>

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/stages.hpp"

namespace quorvel::commands {

namespace {

using quorvel::core::ids::LeadId;
using quorvel::core::stages::mark::Mark;

// The table reads the marks' ids as texts; an empty one is refused here as the id's reader would.
template <quorvel::core::FixedText Command>
quorvel::core::Result<std::vector<LeadId>> lead_ids(std::vector<std::string> texts) {
  std::vector<LeadId> ids;
  ids.reserve(texts.size());
  for (auto& text : texts) {
    // The refusal stops at the first empty text and names leadIds and the command. An empty list
    // has nothing to refuse and gives an empty result.
    if (text.empty()) return quorvel::core::fail(invalid_args(Command.view(), "leadIds", quorvel::core::ids::never_empty));
    ids.emplace_back(std::move(text));
  }
  return ids;
}

Task<void> set_lead_marks(AppState& state, std::vector<std::string> leads, Mark mark) {
  // The name given here goes into the refusal's sentence, so it has to match the one this function
  // is registered under below.
  QV_CO_TRY(auto ids, lead_ids<"set_lead_marks">(std::move(leads)));
  co_return co_await state.service<state::Stages>().set_lead_marks(std::move(ids), mark);
}

Task<void> clear_lead_marks(AppState& state, std::vector<std::string> leads, Mark mark) {
  QV_CO_TRY(auto ids, lead_ids<"clear_lead_marks">(std::move(leads)));
  co_return co_await state.service<state::Stages>().clear_lead_marks(std::move(ids), mark);
}

}  // namespace

void register_stages_commands(Registry& r) {
  r.add<"read_lead_stage">(&state::Stages::lead_stage);
  r.add<"read_stage_rule">(&state::Stages::stage_rule);
  r.add<"preview_stage_rule">(&state::Stages::preview_stage_rule);
  r.add<"set_stage_rule">(&state::Stages::set_stage_rule);
  r.add<"set_lead_marks">(&set_lead_marks);
  r.add<"clear_lead_marks">(&clear_lead_marks);
  r.add<"record_connections">(&state::Stages::record_connections);
  r.add<"list_leads_to_connect">(&state::Stages::leads_to_connect);
}

}  // namespace quorvel::commands
