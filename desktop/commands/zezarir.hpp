#pragma once
// The commands on the publishing service's keys and the social accounts they reach.

namespace quorvel::commands {

class Registry;
void register_zezarir_commands(Registry& registry);

}  // namespace quorvel::commands
