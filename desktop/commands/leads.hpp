#pragma once
// The commands on the organisation's lead list.

namespace quorvel::commands {

class Registry;
void register_leads_commands(Registry& registry);

}  // namespace quorvel::commands
