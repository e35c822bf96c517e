#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/messages.hpp"

namespace quorvel::commands {

namespace {

// The window never sends a page: only the browser extension's panel does, through its own tool.
Task<core::chats::Message> send_message(AppState& state, std::string chat_id, std::string text,
                                        std::optional<std::string> proposal_id,
                                        std::vector<core::messages::AttachmentRef> attachments,
                                        std::vector<core::chats::Sent> images,
                                        std::vector<core::chats::FileToSend> files) {
  return state.service<state::Messages>().send_message(std::move(chat_id), std::move(text), std::move(proposal_id),
                                                       std::move(attachments), std::move(images), std::move(files));
}

}  // namespace

void register_messages_commands(Registry& r) {
  r.add<"send_message">(&send_message);
  r.add<"delete_chat">(&state::Messages::delete_chat);
  r.add<"open_message_file">(&state::Messages::open_message_file);
}

}  // namespace quorvel::commands
