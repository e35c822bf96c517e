#pragma once
// The commands on lead stages, the stage rule, marks and connection readings.

namespace quorvel::commands {

class Registry;
void register_stages_commands(Registry& registry);

}  // namespace quorvel::commands
