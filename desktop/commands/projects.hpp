#pragma once
// The commands of projects: the list by status, one project, adding, changing and removing one.

namespace quorvel::commands {

class Registry;
void register_projects_commands(Registry& registry);

}  // namespace quorvel::commands
