#pragma once
// The commands of issues: the list and one issue, adding, changing and removing one, its comment
// threads, and the organisation's issue labels.

namespace quorvel::commands {

class Registry;
void register_issues_commands(Registry& registry);

}  // namespace quorvel::commands
