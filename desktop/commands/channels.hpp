#pragma once
// The commands on the organisation's publishing channels and their owners.

namespace quorvel::commands {

class Registry;
void register_channels_commands(Registry& registry);

}  // namespace quorvel::commands
