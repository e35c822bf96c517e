#pragma once
// The commands on links opened from the window, visit counts and the member's LinkedIn plan.

namespace quorvel::commands {

class Registry;
void register_visits_commands(Registry& registry);

}  // namespace quorvel::commands
