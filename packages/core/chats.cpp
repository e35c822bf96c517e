/*
 * Defines the JSON support for the records of chats.hpp, in the order they are declared there.
 */
#include "core/chats.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::chats {

// Each record marked QV_JSON in the header has its line here; a new one needs both.
QV_JSON_DEFINE(Chat)
QV_JSON_DEFINE(Attached)
QV_JSON_DEFINE(SentFile)
QV_JSON_DEFINE(PageRef)
QV_JSON_DEFINE(Message)
QV_JSON_DEFINE(Session)
QV_JSON_DEFINE(Shown)
QV_JSON_DEFINE(Changed)
QV_JSON_DEFINE(Image)
QV_JSON_DEFINE(ChatView)
QV_JSON_DEFINE(ChatChanges)
QV_JSON_DEFINE(ChatSince)
QV_JSON_DEFINE(MessageImage)
QV_JSON_DEFINE(Sent)
QV_JSON_DEFINE(FileToSend)
QV_JSON_DEFINE(Chats)
QV_JSON_DEFINE(Opened)
QV_JSON_DEFINE(ChangesOfChat)
QV_JSON_DEFINE(Done)
QV_JSON_DEFINE(Found)
QV_JSON_DEFINE(ReferencePage)
QV_JSON_DEFINE(SearchReferencesArgs)

}  // namespace quorvel::core::chats
