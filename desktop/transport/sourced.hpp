#pragma once
// Uploads whose body is read from a source as it goes out (a file on the disk, perhaps still
// arriving), never held whole.

#include <memory>
#include <optional>
#include <string>

#include "transport/client.hpp"
#include "transport/send.hpp"

namespace quorvel::cloud {

namespace http {
class Source;
}

// As Client::send_bytes, the bytes read from `source` as they go out. The request runs on an HTTP
// engine of its own: a file's parts are few and long, so a connection of their own costs nothing.
awaitable<Outcome> send_source(Client& client, Method method, std::string path, std::optional<std::string> token,
                               std::string content_type, std::shared_ptr<http::Source> source, Progress progress = {});

// As upload<T>, the bytes read from `source` as they go out.
template <class T>
awaitable<quorvel::core::Result<T, ApiError>> upload_source(Client& client, Method method, std::string path,
                                                            std::optional<std::string> token, std::string content_type,
                                                            std::shared_ptr<http::Source> source,
                                                            Progress progress = {}) {
  auto start = Clock::now();
  Outcome outcome = co_await send_source(client, method, path, std::move(token), std::move(content_type),
                                         std::move(source), std::move(progress));
  co_return uploaded<T>(client, method, path, start, std::move(outcome));
}

}  // namespace quorvel::cloud
