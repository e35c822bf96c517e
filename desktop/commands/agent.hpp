#pragma once
// The window's commands on the AI engine: whether Claude Code is installed and signed in, and
// opening its guides.

namespace quorvel::commands {

class Registry;
void register_agent_commands(Registry& registry);

}  // namespace quorvel::commands
