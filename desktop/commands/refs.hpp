#pragma once
// The commands on the org's refs: listing, saving, reading, changing and removing them.

namespace quorvel::commands {

class Registry;
void register_refs_commands(Registry& registry);

}  // namespace quorvel::commands
