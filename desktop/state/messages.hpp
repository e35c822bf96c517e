#pragma once
// The messages service: what a member does with a chat beyond reading it. A message is sent (its
// references, proposal, images, files and page checked and resolved, the message posted, its files
// kept for the agent and the agent's answer started), a chat is deleted on the server (its files
// kept on this computer stay), and a file sent with a message is opened from its copy in the
// knowledge folder, fetched from the server and kept for the agent first when this computer has none.

#include <optional>
#include <string>
#include <vector>

#include "core/chats.hpp"
#include "core/messages.hpp"
#include "kept_pages/kept.hpp"
#include "runtime/asio.hpp"
#include "state/lookups.hpp"
#include "state/through.hpp"
#include "remote/chats.hpp"
#include "core/topics.hpp"

namespace quorvel::state {

struct Shared;

namespace message_sentences {
inline constexpr const char* no_chat = "No chat of yours has that id.";
inline constexpr const char* no_file = "No message of this chat has that file.";
// The file as the chat lists it.
std::string no_longer_kept(const std::string& name);
std::string not_opened(const std::string& name, const std::string& error);
}  // namespace message_sentences

namespace send_sentences {
inline constexpr const char* nothing_written = "write something to send";
inline constexpr const char* busy = "Quorvel is still answering your last message";
std::string too_many_references(std::size_t limit);
std::string too_many_images(std::size_t limit);
// The chat id as the caller gave it.
std::string no_chat(const std::string& id);
std::string no_proposal(const std::string& id);
std::string undescribed_proposal(const std::string& error);
}  // namespace send_sentences

class Messages {
 public:
  Messages(Shared& shared, Lookups lookups, page::KeptPages& kept_pages);

  // Checks, resolves and posts the member's message, keeps its files for the agent and starts the
  // agent's answer, which nothing waits for; answers the message as the server created it. Only the
  // browser extension's panel passes a page. `chats` is announced once the answer is started.
  Task<core::chats::Message> send_message(std::string chat_id, std::string text,
                                          std::optional<std::string> proposal_id,
                                          std::vector<core::messages::AttachmentRef> attachments,
                                          std::vector<core::chats::Sent> images,
                                          std::vector<core::chats::FileToSend> files,
                                          std::optional<page::Page> page = std::nullopt);
  // The proposal in full with the activity it answers and the notes on its lead, for the agent: a
  // heading and the JSON, pretty, in a fenced block. The three reads run one after another.
  Task<std::string> describe_proposal(std::string proposal_id);

  // Hands the kept copy to the system's opener; asks the server only when no copy exists.
  Task<void> open_message_file(std::string chat_id, std::string file_id);

 private:
  Shared& shared_;
  Lookups lookups_;
  page::KeptPages& kept_pages_;

  using Topic = core::Topic;

 public:
  // The use-cases that are one call to the server, after the state they are made with.
  // True when the server deleted it, false when it had no such chat; `chats` is announced after
  // either, nothing after a failure.
  Through<remote::chats::remove, AnnounceAnyway<Topic::chats>> delete_chat{shared_};
};

}  // namespace quorvel::state
