#pragma once
// The commands of live collaboration: what the page says to the others on an item, and who is present.

namespace quorvel::commands {

class Registry;
void register_presence_commands(Registry& registry);

}  // namespace quorvel::commands
