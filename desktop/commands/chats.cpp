/*
 * Registers the chat commands on the given registry: reading and starting chats goes to
 * state::Chats, while the search for things to reference goes to state::References.
 */
#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/chats.hpp"
#include "state/references.hpp"

namespace quorvel::commands {

void register_chats_commands(Registry& r) {
  r.add<"chats">(&state::Chats::list);
  r.add<"start_chat">(&state::Chats::start);
  r.add<"chat">(&state::Chats::chat);
  r.add<"chat_changes">(&state::Chats::changes);
  r.add<"message_image">(&state::Chats::image);
  r.add<"search_references">(&state::References::search_references);
}

}  // namespace quorvel::commands
