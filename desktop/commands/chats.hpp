#pragma once
// The commands on chats with the agent: the list, a new chat, one chat whole or its changes, a
// message's image, and the "@" search for what a message can reference.

namespace quorvel::commands {

class Registry;
void register_chats_commands(Registry& registry);

}  // namespace quorvel::commands
