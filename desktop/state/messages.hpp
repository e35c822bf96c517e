#pragma once
// The messages service: what a member does with a chat beyond reading it. A chat is deleted on the
// server (its files kept on this computer stay), and a file sent with a message is opened from its
// copy in the knowledge folder, fetched from the server and kept for the agent first when this
// computer has none.

#include <string>

#include "runtime/asio.hpp"

namespace quorvel::state {

struct Shared;

namespace message_sentences {
inline constexpr const char* no_chat = "No chat of yours has that id.";
inline constexpr const char* no_file = "No message of this chat has that file.";
// The file as the chat lists it.
std::string no_longer_kept(const std::string& name);
std::string not_opened(const std::string& name, const std::string& error);
}  // namespace message_sentences

class Messages {
 public:
  explicit Messages(Shared& shared) : shared_(shared) {}

  // True when the server deleted it, false when it had no such chat; `chats` is announced after
  // either, nothing after a failure.
  Task<bool> delete_chat(std::string id);
  // Hands the kept copy to the system's opener; asks the server only when no copy exists.
  Task<void> open_message_file(std::string chat_id, std::string file_id);

 private:
  Shared& shared_;
};

}  // namespace quorvel::state
