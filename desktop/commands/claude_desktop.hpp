#pragma once
// The window's commands on Claude Desktop's configuration: where things stand, adding, removing, and
// the text to paste by hand.

namespace quorvel::commands {

class Registry;
void register_claude_desktop_commands(Registry& registry);

}  // namespace quorvel::commands
