/*
 * Answers a chat, its changes or an image from a fresh server call, and adds to the first two
 * whether the agent is answering, which comes from the shared state and not from the server.
 */
#include "state/chats.hpp"

#include "transport/cloud.hpp"
#include "remote/chats.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace records = quorvel::core::chats;
using quorvel::core::fail;

std::string chat_sentences::no_image(const std::string& id) { return "no image with id " + id; }

Task<std::optional<records::ChatView>> Chats::chat(std::string id, std::optional<std::uint32_t> last) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto shown, co_await remote::chats::chat(scope, id));
  // An unknown chat is a successful empty answer, unlike an unknown image, which fails.
  if (!shown) co_return std::optional<records::ChatView>();
  // Drops the oldest from the front: with 50 messages and a last of 20, the first 30 go; a last of
  // 50 or more keeps all.
  if (last && *last < shown->messages.size()) shown->messages.erase(shown->messages.begin(), shown->messages.end() - *last);
  co_return records::ChatView{std::move(shown->chat), std::move(shown->messages), shared_.is_answering(id)};
}

Task<std::optional<records::ChatChanges>> Chats::changes(std::string id, records::ChatSince since) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto changed, co_await remote::chats::changes(scope, id, since));
  if (!changed) co_return std::optional<records::ChatChanges>();
  co_return records::ChatChanges{std::move(changed->chat), std::move(changed->messages), shared_.is_answering(id)};
}

Task<records::MessageImage> Chats::image(std::string id) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto image, co_await remote::chats::image(scope, id));
  if (!image) co_return fail(chat_sentences::no_image(id));
  co_return records::MessageImage{std::move(image->media_type), std::move(image->data)};
}

}  // namespace quorvel::state
