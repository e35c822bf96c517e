#pragma once
// The commands on the member's knowledge: files, links, folders, the instructions and the view.

namespace quorvel::commands {

class Registry;
void register_knowledge_commands(Registry& registry);

}  // namespace quorvel::commands
