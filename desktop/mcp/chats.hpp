#pragma once
// The chat tools: how the browser extension's panel lists, starts, reads and writes the member's
// chats with the agent, each through the same use-case as the window's chat commands. Only the
// extension is offered them (extension_router in router.cpp).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/chats.hpp"
#include "core/json/record.hpp"
#include "core/messages.hpp"
#include "kept_pages/kept.hpp"

namespace quorvel::mcp {

class Router;

namespace json = quorvel::core::json;

inline constexpr std::string_view chat_id_description = "The chat's id, from list_chats or start_chat.";

// get_chat and delete_chat share it, and so one input schema.
struct ChatArgs {
  std::string chat_id;
  static constexpr auto describe() {
    return json::record<ChatArgs>("", json::field<&ChatArgs::chat_id>("chatId", chat_id_description)).closed();
  }
};
QV_JSON(ChatArgs);

// Left out, `since` reads everything; null is refused, as it is a record with a default.
struct ChatChangesArgs {
  std::string chat_id;
  core::chats::ChatSince since;
  static constexpr auto describe() {
    return json::record<ChatChangesArgs>(
               "", json::field<&ChatChangesArgs::chat_id>("chatId", chat_id_description),
               json::field<&ChatChangesArgs::since>(
                   "since", "What was read of it already: the last message's id, and the tool calls still running.")
                   .or_default())
        .closed();
  }
};
QV_JSON(ChatChangesArgs);

struct MessageImageArgs {
  std::string image_id;
  static constexpr auto describe() {
    return json::record<MessageImageArgs>(
               "", json::field<&MessageImageArgs::image_id>("imageId", "The image's id, from its message's `images`."))
        .closed();
  }
};
QV_JSON(MessageImageArgs);

struct MessageFileArgs {
  std::string chat_id;
  std::string file_id;
  static constexpr auto describe() {
    return json::record<MessageFileArgs>(
               "", json::field<&MessageFileArgs::chat_id>("chatId", "The chat the message is in."),
               json::field<&MessageFileArgs::file_id>("fileId", "The file's id, from its message's `files`."))
        .closed();
  }
};
QV_JSON(MessageFileArgs);

// The limits the descriptions state are the send's to enforce, not the reading's: a message that
// breaks one reads and is then refused with the send's own sentence.
struct SendArgs {
  std::string chat_id;
  std::string text;
  std::optional<std::string> proposal_id;
  std::vector<core::messages::AttachmentRef> attachments;
  std::optional<quorvel::page::Page> page;
  std::vector<core::chats::Sent> images;
  std::vector<core::chats::FileToSend> files;
  static constexpr auto describe() {
    return json::record<SendArgs>(
               "", json::field<&SendArgs::chat_id>("chatId"), json::field<&SendArgs::text>("text", "What the user wrote."),
               json::field<&SendArgs::proposal_id>(
                   "proposalId",
                   "The proposal the message carries, when the user asked to revise it; the agent is given\nall of it."),
               json::field<&SendArgs::attachments>(
                   "attachments",
                   "The ideas and publications the message references (`@[Why we hire slowly](idea:i1)` in\nits text), "
                   "at most 10, each kept with it as it stands now; the agent is given all of\nthem. None when left out.")
                   .or_default(),
               json::field<&SendArgs::page>(
                   "page", "The page open in Chrome as the user wrote, for the agent to read with the page tools."),
               json::field<&SendArgs::images>(
                   "images", "The images the user sent with it, at most 10, each at most 700 KB; none when left out.")
                   .or_default(),
               json::field<&SendArgs::files>(
                   "files",
                   "The files the user sent with it, in the order its text names them (`@[Q3 deck.pdf]\n(file:0)`), at "
                   "most 10, each at most 10 MB; none when left out.")
                   .or_default())
        .closed();
  }
};
QV_JSON(SendArgs);

// What delete_chat answers.
struct Deleted {
  bool deleted = false;
  static constexpr auto describe() {
    return json::record<Deleted>("", json::field<&Deleted::deleted>("deleted", "False for an unknown id."));
  }
};
QV_JSON(Deleted);

// The chat tools' catalogue, in the order they are registered.
Router chat_tool_router();

}  // namespace quorvel::mcp
