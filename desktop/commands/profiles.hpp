#pragma once
// The commands on a lead's activities and profile.

namespace quorvel::commands {

class Registry;
void register_profiles_commands(Registry& registry);

}  // namespace quorvel::commands
