#pragma once
// The commands of the move to the cloud: `backup` reports it, `back_up` starts it.

namespace quorvel::commands {

class Registry;
void register_move_commands(Registry& registry);

}  // namespace quorvel::commands
