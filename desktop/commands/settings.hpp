#pragma once
// The commands on the organisation's and the member's settings, launch at login and the
// organisation's secrets.

namespace quorvel::commands {

class Registry;
void register_settings_commands(Registry& registry);

}  // namespace quorvel::commands
