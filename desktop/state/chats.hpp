#pragma once
// The chats service: the chat list, a new chat, one chat whole or what changed in it since a
// reader's point (each with whether the agent is answering in it now), and a message's image.
// Nothing is cached: every read asks the server.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/chats.hpp"
#include "runtime/asio.hpp"
#include "state/through.hpp"
#include "remote/chats.hpp"
#include "core/topics.hpp"

namespace quorvel::state {

struct Shared;

namespace chat_sentences {
// An image the server does not know, with the id as the caller gave it.
std::string no_image(const std::string& id);
}  // namespace chat_sentences

class Chats {
 public:
  explicit Chats(Shared& shared) : shared_(shared) {}

  // None for a chat the server does not know; the agent's session stays out of the answer. With
  // `last`, only that many of the newest messages: a long chat's end drawn before the rest is read.
  Task<std::optional<core::chats::ChatView>> chat(std::string id, std::optional<std::uint32_t> last = std::nullopt);
  // None for a chat the server does not know.
  Task<std::optional<core::chats::ChatChanges>> changes(std::string id, core::chats::ChatSince since);
  // The server's media type and base64 bytes, unchanged; an unknown image is a failure.
  Task<core::chats::MessageImage> image(std::string id);

 private:
  Shared& shared_;

  using Topic = core::Topic;

 public:
  // The use-cases that are one call to the server, after the state they are made with.
  // In the server's order: the latest written first.
  Through<remote::chats::chats, Field<&core::chats::Chats::chats>> list{shared_};
  // Announces `chats` once the server made it.
  Through<remote::chats::start, Announce<Topic::chats>> start{shared_};
};

}  // namespace quorvel::state
