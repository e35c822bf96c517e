/*
 * Binds each run command's name to the method of the run state that answers it, with no logic in
 * between.
 */
#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/runs.hpp"

namespace quorvel::commands {

void register_runs_commands(Registry& r) {
  r.add<"run_now">(&state::Runs::run_now);
  r.add<"end_run">(&state::Runs::end_run);
  r.add<"runs">(&state::Runs::runs);
  r.add<"run_details">(&state::Runs::run_details);
  r.add<"run_checks">(&state::Runs::run_checks);
}

}  // namespace quorvel::commands
