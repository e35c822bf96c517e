#pragma once
// The commands on pull requests, their links to issues, their diffs, changed files and viewed marks.

namespace quorvel::commands {

class Registry;
void register_pulls_commands(Registry& registry);

}  // namespace quorvel::commands
