#pragma once
// The commands on the org's GitHub repositories, their layers, a file at a commit and the GitHub
// token.

namespace quorvel::commands {

class Registry;
void register_github_commands(Registry& registry);

}  // namespace quorvel::commands
