#pragma once
// A chat's calls, under "/v1/orgs/" and the scope's organisation: the chat list, a new chat, one
// chat whole or what changed in it since a reader's point, an image of a message, a new message,
// a chat's removal and a message's file, the agent session the chat continues, and the agent's tool
// calls as tool messages.

#include <optional>
#include <string>
#include <vector>

#include "core/chats.hpp"
#include "core/messages.hpp"
#include "remote/endpoint.hpp"

namespace quorvel::remote::chats {

namespace records = quorvel::core::chats;

// What is to be added to a chat; add_message only reads it.
struct NewMessage {
  core::messages::Role role{};
  std::string text;
  std::optional<std::string> proposal_id;
  std::optional<records::PageRef> page;
  std::vector<records::Sent> images;
  std::vector<records::FileToSend> files;
  std::vector<core::messages::Attachment> attachments;
  std::optional<core::messages::Compacted> compacted;
};

// GET "/chats", in the server's order.
inline constexpr Get<records::Chats, "/chats"> chats;
// POST "/chats" with an empty object.
inline constexpr Post<records::Chat, "/chats"> start;
// GET "/chats/" + id; none for a chat the server does not know.
inline constexpr Get<std::optional<records::Shown>, "/chats/{}"> chat;
// GET "/chats/" + id + "/messages", with `after` and the `refresh` ids joined by "," when given.
Task<std::optional<records::Changed>> changes(const cloud::Scope& scope, const std::string& id,
                                              const records::ChatSince& since);
// GET "/images/" + id; none for an image the server does not know.
inline constexpr Get<std::optional<records::Image>, "/images/{}"> image;
// The body with its eight keys, every one always written.
nlohmann::ordered_json message_body(const NewMessage& message);
// POST "/chats/" + id + "/messages" with message_body; never retried, so one call makes one message.
inline constexpr Post<records::Message, "/chats/{}/messages", Made<&message_body>> add_message;
// PUT "/chats/" + id + "/session" with {id, device}; the answer has no content.
inline constexpr Put<void, "/chats/{}/session", Whole<records::Session>> save_session;

// DELETE "/chats/" + id: true when the server removed it, false when it had no such chat.
inline constexpr Remove<"/chats/{}"> remove;
// GET "/message-files/" + id, read strictly, within the time limit of file transfers; none for a
// file the server no longer keeps.
Task<std::optional<records::FileToSend>> message_file(const cloud::Scope& scope, const std::string& id);

// The end of a tool call, as its tool message is updated with it.
struct ToolEnded {
  core::messages::ToolStatus status{};
  std::string output;
  std::optional<std::string> proposal_id;
  std::vector<core::messages::Attachment> attachments;
};

// POST "/chats/" + id + "/tools" with {name, input}: the tool message the server made, "running".
Task<records::Message> add_tool(const cloud::Scope& scope, const std::string& chat_id, const std::string& name,
                                const nlohmann::ordered_json& input);
// The body with its four keys, every one always written.
nlohmann::ordered_json tool_body(const ToolEnded& ended);
// PUT "/messages/" + id + "/tool" with tool_body; the answer has no content.
inline constexpr Put<void, "/messages/{}/tool", Made<&tool_body>> end_tool;

}  // namespace quorvel::remote::chats
