#include "integrations/post_pictures.hpp"

#include <algorithm>

#include "core/base64.hpp"
#include "core/links.hpp"
#include "knowledge/fetch.hpp"
#include "transport/http.hpp"
#include "uploads/images.hpp"

namespace quorvel::images {
namespace {

// Visible ASCII and tabs only: anything else in the header is taken for no type at all.
bool plain_header(std::string_view value) {
  return std::ranges::all_of(value, [](char c) { return c == '\t' || (c >= 32 && c <= 126); });
}

}  // namespace

std::chrono::milliseconds& picture_limit() {
  static std::chrono::milliseconds limit{std::chrono::seconds(15)};
  return limit;
}

std::vector<std::string> pick(const core::activities::Activity& activity, std::size_t most) {
  std::vector<std::string> out;
  for (const auto& image : activity.media.images) out.push_back(image.url);
  if (activity.media.card && activity.media.card->image) out.push_back(*activity.media.card->image);
  if (out.size() > most) out.resize(most);
  return out;
}

awaitable<std::optional<core::chats::Image>> fetch_one(std::string address) {
  if (!core::links::parse_web_url(address)) co_return std::nullopt;
  cloud::http::Request request;
  request.method = "GET";
  request.url = std::move(address);
  request.limit = picture_limit();
  request.connect_within_limit = true;
  request.redirects = picture_redirects;
  request.max_body = largest_picture;
  request.direct = true;
  knowledge::guard_public(request);
  // A client of its own for each picture: no connection of one serves another.
  cloud::http::Engine engine(co_await asio::this_coro::executor);
  auto answer = co_await engine.perform(std::move(request));
  if (answer.failure != cloud::http::Response::Failure::none) co_return std::nullopt;
  if (answer.status >= 400 && answer.status <= 599) co_return std::nullopt;
  if (!answer.content_type || !plain_header(*answer.content_type)) co_return std::nullopt;
  auto type = supported_media_type(*answer.content_type);
  if (!type) co_return std::nullopt;
  co_return core::chats::Image{std::string(*type), core::base64::encode(answer.body)};
}

awaitable<std::vector<core::chats::Image>> download(std::vector<std::string> addresses) {
  std::vector<core::chats::Image> out;
  // Strictly one after another: at most one picture request is open at a time.
  for (auto& address : addresses) {
    auto picture = co_await fetch_one(std::move(address));
    if (picture) out.push_back(std::move(*picture));
  }
  co_return out;
}

}  // namespace quorvel::images
