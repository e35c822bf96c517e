#pragma once
// The commands on the organisation's skills.

namespace quorvel::commands {

class Registry;
void register_skills_commands(Registry& registry);

}  // namespace quorvel::commands
