/*
 * Ties the proposal command names directly to methods of the proposals service, so what a command
 * does is changed in that service and not here.
 */
#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/proposals.hpp"

namespace quorvel::commands {

void register_proposals_commands(Registry& r) {
  r.add<"proposals">(&state::Proposals::page);
  r.add<"proposal">(&state::Proposals::card);
  r.add<"activity_proposal">(&state::Proposals::of_activity);
  r.add<"cancel_proposals">(&state::Proposals::cancel);
  r.add<"retry_proposal">(&state::Proposals::retry);
  r.add<"proposal_transcript">(&state::Proposals::transcript);
}

}  // namespace quorvel::commands
