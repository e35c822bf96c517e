#pragma once
// The account commands: signing in and out, the account, its sessions and picture, and the
// organisation this device works in.

namespace quorvel::commands {

class Registry;
void register_account_commands(Registry& registry);

}  // namespace quorvel::commands
