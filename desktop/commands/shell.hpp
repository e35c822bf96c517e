#pragma once
// The commands the application shell serves itself: updates, the event log's export and the
// browser extension's files.

namespace quorvel::commands {

class Registry;
void register_shell_commands(Registry& registry);

}  // namespace quorvel::commands
