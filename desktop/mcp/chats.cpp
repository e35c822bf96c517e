#include "mcp/chats.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/router.hpp"
#include "state/chats.hpp"
#include "state/messages.hpp"
#include "state/references.hpp"

namespace quorvel::mcp {

QV_JSON_DEFINE(ChatArgs)
QV_JSON_DEFINE(ChatChangesArgs)
QV_JSON_DEFINE(MessageImageArgs)
QV_JSON_DEFINE(MessageFileArgs)
QV_JSON_DEFINE(SendArgs)
QV_JSON_DEFINE(Deleted)

namespace {

namespace records = quorvel::core::chats;

// Each use-case takes its arguments by value: its task is bound to a name before it is awaited, as
// GCC 12 needs.

state::Chats& chats_of(Server& server) { return *server.state()->chats; }

Task<records::Chats> list_chats(Server& server) {
  QV_CO_TRY(auto listed, co_await chats_of(server).list());
  co_return records::Chats{std::move(listed)};
}

Task<records::Chat> start_chat(Server& server) { co_return co_await chats_of(server).start(); }

// A chat the server does not know is null inside the answer, not a failure.
Task<records::Opened> get_chat(Server& server, ChatArgs args) {
  auto reading = chats_of(server).chat(std::move(args.chat_id));
  QV_CO_TRY(auto view, co_await std::move(reading));
  co_return records::Opened{std::move(view)};
}

Task<records::ChangesOfChat> get_chat_changes(Server& server, ChatChangesArgs args) {
  auto reading = chats_of(server).changes(std::move(args.chat_id), std::move(args.since));
  QV_CO_TRY(auto changes, co_await std::move(reading));
  co_return records::ChangesOfChat{std::move(changes)};
}

Task<records::MessageImage> get_message_image(Server& server, MessageImageArgs args) {
  auto reading = chats_of(server).image(std::move(args.image_id));
  co_return co_await std::move(reading);
}

Task<records::Done> open_message_file(Server& server, MessageFileArgs args) {
  auto opening = server.state()->messages->open_message_file(std::move(args.chat_id), std::move(args.file_id));
  QV_CO_CHECK(co_await std::move(opening));
  co_return records::Done{"Opened."};
}

// Answers once the message is stored and the agent's answer started; the answer comes in get_chat.
Task<records::Message> send_message(Server& server, SendArgs args) {
  auto sending = server.state()->messages->send_message(std::move(args.chat_id), std::move(args.text),
                                                        std::move(args.proposal_id), std::move(args.attachments),
                                                        std::move(args.images), std::move(args.files),
                                                        std::move(args.page));
  co_return co_await std::move(sending);
}

Task<records::ReferencePage> search_references(Server& server, records::SearchReferencesArgs args) {
  auto searching = state::references::search(server.state()->lookups(), std::move(args.query), args.kind, std::move(args.from));
  co_return co_await std::move(searching);
}

// A chat the server does not know is deleted false, not a failure.
Task<Deleted> delete_chat(Server& server, ChatArgs args) {
  auto deleting = server.state()->messages->delete_chat(std::move(args.chat_id));
  QV_CO_TRY(const bool deleted, co_await std::move(deleting));
  co_return Deleted{deleted};
}

}  // namespace

Router chat_tool_router() {
  return Router{
      tool("list_chats", "The chats with the Quorvel agent, the latest written in first.", &list_chats),
      tool("start_chat", "Starts a new, empty chat with the Quorvel agent.", &start_chat),
      tool("get_chat",
           "A chat with its messages, oldest first, and whether the agent is answering in it now; null for an unknown "
           "id.",
           &get_chat),
      tool("get_chat_changes",
           "What changed in a chat since it was last read: the messages after `since.after` (the last one read; all "
           "without it), and those named in `since.refresh` (the tool calls read while still running) as they stand "
           "now, in order, to merge into what was read; and whether the agent is answering in it now. `changes` is "
           "null for an unknown id.",
           &get_chat_changes),
      tool("get_message_image",
           "One image the user sent with a chat message, for the chat to show: its type and its bytes in base64.",
           &get_message_image),
      tool("open_message_file",
           "Opens a file the user sent with a chat message (by its id from the message's `files`) in their system's "
           "own app for it, on this computer: the copy kept here, or read again from the server when it was sent from "
           "another of their computers.",
           &open_message_file),
      tool("send_message",
           "Writes in a chat, with the images the user sent, if any; the agent answers in the background, its tool "
           "calls and its answer arriving in get_chat as they come. Refused while it is still answering the message "
           "before, and for an image the agent cannot take.",
           &send_message),
      tool("search_references",
           "What a chat message can reference, for the message box's \"@\", holding every word of `query`: the org's "
           "ideas (by the API's search) and its posts (of the 60 latest), at most 5 of each, then, once a word is "
           "given, its leads, library files (asset), channels, members, the user's settings and the strategies (the "
           "org's and the user's own, whole, by section or by field; each other member's, whole), at most 3 of each; "
           "with `kind`, only that kind, a page of 10, and `next` to pass back as `from` for the next page (null "
           "after the last, and always without `kind`). Each its `kind`, `id`, `title` and `detail` (an idea's tags, "
           "a post's status, …). A kind that could not be searched is left out. A message references one as "
           "`@[title](kind:id)` in its text, with { kind, id } in its `attachments`.",
           &search_references),
      tool("delete_chat", "Deletes a chat and its messages.", &delete_chat),
  };
}

}  // namespace quorvel::mcp
