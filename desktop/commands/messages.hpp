#pragma once
// The commands on a chat's messages: sending one, deleting a chat, and opening a file a message
// carried.

namespace quorvel::commands {

class Registry;
void register_messages_commands(Registry& registry);

}  // namespace quorvel::commands
