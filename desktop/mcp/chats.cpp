/*
 * Builds the catalogue of chat tools, tying each name and description to a use-case on
 * state::Chats, state::Messages or the reference search. Most routes bind the use-case directly
 * through call<>, with member pointers that pick its arguments out of the parsed record. Two need
 * a small coroutine of their own, get_chat to wrap its result and search_references to fetch the
 * lookups it searches with.
 */
#include "mcp/chats.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/answers.hpp"
#include "mcp/router.hpp"
#include "state/chats.hpp"
#include "state/messages.hpp"
#include "state/references.hpp"

namespace quorvel::mcp {

// Matches the QV_JSON lines in chats.hpp; a struct declared there needs its line here.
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

state::Chats& chats_of(Server& server) { return server.state()->service<state::Chats>(); }

// Puts the view inside Opened, so an unknown chat answers {"chat":null} as a success. A failed
// read leaves at QV_CO_TRY, before anything is wrapped. The arguments live in the coroutine's
// frame, but the server is a reference and must outlive the task.
Task<records::Opened> get_chat(Server& server, ChatArgs args) {
  auto reading = chats_of(server).chat(std::move(args.chat_id));
  QV_CO_TRY(auto view, co_await std::move(reading));
  co_return records::Opened{std::move(view)};
}

// Spreads the record over the search's parameters and passes its page or its failure on as it is.
// The query and `from` are moved out of args, so they must not be read after the search is
// created.
Task<records::ReferencePage> search_references(Server& server, records::SearchReferencesArgs args) {
  auto searching = state::references::search(server.state()->lookups(), std::move(args.query), args.kind, std::move(args.from));
  co_return co_await std::move(searching);
}

}  // namespace

// Returns a new Router by value on each call. The order of the entries is the order the tools are
// listed in. The member pointers follow the use-case's parameters, not the struct's fields:
// SendArgs declares page before images, yet it is passed last. Answers take three forms: as<>
// gives the result a named member, as in {"deleted":true}; without it the result is the answer
// itself, as for start_chat; and said<"Opened."> answers {"message":"Opened."}.
Router chat_tool_router() {
  return Router{
      tool("list_chats", "The chats with the Quorvel agent, the latest written in first.",
           call<&state::Chats::list>, as<records::Chats>),
      tool("start_chat", "Starts a new, empty chat with the Quorvel agent.", call<&state::Chats::start>),
      tool("get_chat",
           "A chat with its messages, oldest first, and whether the agent is answering in it now; null for an unknown "
           "id.",
           &get_chat),
      tool("get_chat_changes",
           "What changed in a chat since it was last read: the messages after `since.after` (the last one read; all "
           "without it), and those named in `since.refresh` (the tool calls read while still running) as they stand "
           "now, in order, to merge into what was read; and whether the agent is answering in it now. `changes` is "
           "null for an unknown id.",
           call<&state::Chats::changes, &ChatChangesArgs::chat_id, &ChatChangesArgs::since>,
           as<records::ChangesOfChat>),
      tool("get_message_image",
           "One image the user sent with a chat message, for the chat to show: its type and its bytes in base64.",
           call<&state::Chats::image, &MessageImageArgs::image_id>),
      tool("open_message_file",
           "Opens a file the user sent with a chat message (by its id from the message's `files`) in their system's "
           "own app for it, on this computer: the copy kept here, or read again from the server when it was sent from "
           "another of their computers.",
           call<&state::Messages::open_message_file, &MessageFileArgs::chat_id, &MessageFileArgs::file_id>,
           said<"Opened.">),
      tool("send_message",
           "Writes in a chat, with the images the user sent, if any; the agent answers in the background, its tool "
           "calls and its answer arriving in get_chat as they come. Refused while it is still answering the message "
           "before, and for an image the agent cannot take.",
           call<&state::Messages::send_message, &SendArgs::chat_id, &SendArgs::text, &SendArgs::proposal_id,
                &SendArgs::attachments, &SendArgs::images, &SendArgs::files, &SendArgs::page>),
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
      tool("delete_chat", "Deletes a chat and its messages.",
           call<&state::Messages::delete_chat, &ChatArgs::chat_id>, as<Deleted>),
  };
}

}  // namespace quorvel::mcp
