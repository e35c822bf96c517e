#pragma once
// The commands on an organisation's members and invitations.

namespace quorvel::commands {

class Registry;
void register_members_commands(Registry& registry);

}  // namespace quorvel::commands
