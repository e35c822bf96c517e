#pragma once
// The commands on monitor runs: starting one at once, ending one, and the run screens' reads.

namespace quorvel::commands {

class Registry;
void register_runs_commands(Registry& registry);

}  // namespace quorvel::commands
