import { call } from "../ipc/call";
import {
  type AttachmentRef,
  DeleteChatAnswer,
  type FileToSend,
  OpenMessageFileAnswer,
  SendMessageAnswer,
  type Sent,
} from "../ipc/generated";

// A chat's messages: sending one (the created message at once, the agent's answer later through
// `chats`), deleting a chat (false when the server had none), and opening a file a message carried
// in the system's own app for it.
export const messagesApi = {
  sendMessage: (
    chatId: string,
    text: string,
    proposalId: string | null,
    attachments: AttachmentRef[],
    images: Sent[],
    files: FileToSend[],
  ) => call(SendMessageAnswer, "send_message", { chatId, text, proposalId, attachments, images, files }),
  deleteChat: (id: string) => call(DeleteChatAnswer, "delete_chat", { id }),
  openMessageFile: (chatId: string, fileId: string) =>
    call(OpenMessageFileAnswer, "open_message_file", { chatId, fileId }),
};
