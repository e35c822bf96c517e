#pragma once
// The organisation layer: every domain builds its request under "/v1/orgs/" and the organisation's
// id, sends it through the API client, reads the answer, and settles a failure into the sentence that
// its command answers. A signed-out answer forgets the session on every path that settles it.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "connection/cloud.hpp"
#include "remote/http/send.hpp"

namespace quorvel::remote {

using quorvel::core::Result;
using cloud::ApiError;
using cloud::ApiErrorKind;
using cloud::Method;

// Percent-encodes every byte but ASCII letters, digits, "-" and "_", for one path segment.
std::string encode(std::string_view text);

// The path and the pairs whose value is set, values encoded: /leads?search=x%20y&limit=50.
std::string path_with_query(std::string_view path,
                            const std::vector<std::pair<std::string, std::optional<std::string>>>& pairs);

// "/v1/orgs/" + the encoded organisation + path.
std::string org_path(std::string_view org, std::string_view path);
std::string org_path(const cloud::Scope& scope, std::string_view path);

// The server's conflict text, handed back apart from the settled failures.
struct Conflict {
  std::string message;
  friend bool operator==(const Conflict&, const Conflict&) = default;
};

// A failure's sentence; a signed-out failure first forgets the session.
quorvel::core::Error settle(Cloud& cloud, ApiError error);

template <class T>
Result<T> settle_result(Cloud& cloud, Result<T, ApiError> outcome) {
  if (outcome.ok()) return std::move(outcome).value();
  return quorvel::core::fail(settle(cloud, std::move(outcome).error()));
}

Result<void> settle_error(Cloud& cloud, Result<void, ApiError> outcome);

// The organisation request, unsettled.
template <class T>
awaitable<Result<T, ApiError>> send(const cloud::Scope& scope, Method method, std::string_view path,
                                    std::optional<nlohmann::ordered_json> body = std::nullopt) {
  cloud::Call call(method, org_path(scope, path), scope.token);
  if (body) call.with_body(*body);
  co_return co_await cloud::send<T>(scope.cloud->client(), std::move(call));
}

template <class T>
Task<T> request(const cloud::Scope& scope, Method method, std::string_view path,
                             std::optional<nlohmann::ordered_json> body = std::nullopt) {
  auto outcome = co_await send<T>(scope, method, path, std::move(body));
  co_return settle_result(*scope.cloud, std::move(outcome));
}

template <class T>
Task<T> get(const cloud::Scope& scope, std::string_view path) {
  return request<T>(scope, Method::get, path);
}

template <class T>
Task<T> post(const cloud::Scope& scope, std::string_view path, nlohmann::ordered_json body) {
  return request<T>(scope, Method::post, path, std::move(body));
}

template <class T>
Task<T> put(const cloud::Scope& scope, std::string_view path, nlohmann::ordered_json body) {
  return request<T>(scope, Method::put, path, std::move(body));
}

// T, or nothing when the server answered not-found (which changes nothing).
template <class T>
Task<std::optional<T>> request_optional(const cloud::Scope& scope, Method method, std::string_view path,
                                                      std::optional<nlohmann::ordered_json> body) {
  auto outcome = co_await send<T>(scope, method, path, std::move(body));
  if (!outcome.ok() && outcome.error().kind == ApiErrorKind::not_found) co_return std::optional<T>();
  if (!outcome.ok()) co_return quorvel::core::fail(settle(*scope.cloud, std::move(outcome).error()));
  co_return std::optional<T>(std::move(outcome).value());
}

template <class T>
Task<std::optional<T>> get_optional(const cloud::Scope& scope, std::string_view path) {
  return request_optional<T>(scope, Method::get, path, std::nullopt);
}

template <class T>
Task<std::optional<T>> put_optional(const cloud::Scope& scope, std::string_view path,
                                                  nlohmann::ordered_json body) {
  return request_optional<T>(scope, Method::put, path, std::move(body));
}

template <class T>
Task<std::optional<T>> post_optional(const cloud::Scope& scope, std::string_view path,
                                                   nlohmann::ordered_json body) {
  return request_optional<T>(scope, Method::post, path, std::move(body));
}

// T, or the server's conflict text apart and unsettled.
template <class T>
Task<std::variant<T, Conflict>> post_or_conflict(const cloud::Scope& scope, std::string_view path,
                                                               nlohmann::ordered_json body) {
  auto outcome = co_await send<T>(scope, Method::post, path, std::move(body));
  if (!outcome.ok() && outcome.error().kind == ApiErrorKind::conflict)
    co_return std::variant<T, Conflict>(Conflict{std::move(outcome).error().message});
  if (!outcome.ok()) co_return quorvel::core::fail(settle(*scope.cloud, std::move(outcome).error()));
  co_return std::variant<T, Conflict>(std::move(outcome).value());
}

// T, or nothing when the server answered 204.
template <class T>
Task<std::optional<T>> post_or_none(const cloud::Scope& scope, std::string_view path,
                                                  nlohmann::ordered_json body) {
  cloud::Call call(Method::post, org_path(scope, path), scope.token);
  call.with_body(body);
  auto outcome = co_await cloud::send_or_none<T>(scope.cloud->client(), std::move(call));
  co_return settle_result(*scope.cloud, std::move(outcome));
}

// Any 2xx is success; the answer's body is dropped.
Task<void> send_no_content(const cloud::Scope& scope, Method method, std::string_view path,
                                        std::optional<nlohmann::ordered_json> body = std::nullopt);
Task<void> del(const cloud::Scope& scope, std::string_view path);

}  // namespace quorvel::remote
