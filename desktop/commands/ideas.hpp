#pragma once
// The commands of the Ideas board: ideas, their groups and their comments.

namespace quorvel::commands {

class Registry;
void register_ideas_commands(Registry& registry);

}  // namespace quorvel::commands
