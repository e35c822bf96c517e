#pragma once
// The commands on the annotations of pull requests and their replies.

namespace quorvel::commands {

class Registry;
void register_annotations_commands(Registry& registry);

}  // namespace quorvel::commands
