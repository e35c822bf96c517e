#pragma once
// The commands on the member's knowledge: uploaded files, saved links, own folders, the
// instructions and the view that gathers them.

namespace quorvel::commands {

class Registry;
void register_knowledge_commands(Registry& registry);

}  // namespace quorvel::commands
