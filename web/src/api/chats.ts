import { call } from "../ipc/call";
import {
  type AttachmentKind,
  ChatAnswer,
  ChatChangesAnswer,
  type ChatSince,
  ChatsAnswer,
  MessageImageAnswer,
  SearchReferencesAnswer,
  StartChatAnswer,
} from "../ipc/generated";

// Chats with the agent: the list, a new chat (which announces `chats`), one chat whole or its newest
// messages, then on each `chats` only what changed since the last message held and the tool calls
// still running; a message's image by its id; and what "@" offers to reference, every kind at once
// or one kind a page at a time.
export const chatsApi = {
  chats: () => call(ChatsAnswer, "chats"),
  startChat: () => call(StartChatAnswer, "start_chat"),
  chat: (id: string, last?: number) => call(ChatAnswer, "chat", last === undefined ? { id } : { id, last }),
  chatChanges: (id: string, since: ChatSince) => call(ChatChangesAnswer, "chat_changes", { id, since }),
  messageImage: (id: string) => call(MessageImageAnswer, "message_image", { id }),
  searchReferences: (query: string, kind?: AttachmentKind | null, from?: string | null) =>
    call(SearchReferencesAnswer, "search_references", { query, kind, from }),
};
