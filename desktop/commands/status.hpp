#pragma once
// The command of the home dashboard's status.

namespace quorvel::commands {

class Registry;
void register_status_commands(Registry& registry);

}  // namespace quorvel::commands
