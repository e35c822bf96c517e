/*
 * Builds the encoded paths under the organisation and turns client failures into the errors that
 * callers see. A request gets its path from org_path and its token from the scope, and its outcome
 * then passes through settle, which may also end the session.
 */
#include "remote/http/api.hpp"

namespace quorvel::remote {

std::string encode(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // The unsigned type keeps bytes above 0x7F positive, so the shift below yields an index from 0
  // to 15. A space, 0x20, becomes "%20", and "." becomes "%2E".
  for (unsigned char c : text) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 0xF]);
    }
  }
  return out;
}

std::string path_with_query(std::string_view path,
                            const std::vector<std::pair<std::string, std::optional<std::string>>>& pairs) {
  std::string query;
  for (const auto& [key, value] : pairs) {
    // An unset value drops its pair, while a value that is set but empty still goes out as "key=".
    if (!value) continue;
    // Only the value is encoded, so a key must already be fit for a query.
    query += (query.empty() ? "" : "&") + key + "=" + encode(*value);
  }
  if (query.empty()) return std::string(path);
  return std::string(path) + "?" + query;
}

std::string org_path(std::string_view org, std::string_view path) {
  return "/v1/orgs/" + encode(org) + std::string(path);
}

std::string org_path(const cloud::Scope& scope, std::string_view path) { return org_path(scope.org, path); }

quorvel::core::Error settle(Cloud& cloud, ApiError error) {
  if (error.kind == ApiErrorKind::signed_out) {
    // When forgetting the session fails, that error replaces the server's sentence.
    auto forgotten = cloud.forget_session();
    if (!forgotten.ok()) return std::move(forgotten).error();
  }
  return quorvel::core::Error{std::move(error.message)};
}

Result<void> settle_error(Cloud& cloud, Result<void, ApiError> outcome) {
  if (outcome.ok()) return {};
  return quorvel::core::fail(settle(cloud, std::move(outcome).error()));
}

Task<void> send_no_content(const cloud::Scope& scope, Method method, std::string_view path,
                                        std::optional<nlohmann::ordered_json> body) {
  cloud::Call call(method, org_path(scope, path), scope.token);
  if (body) call.with_body(*body);
  auto outcome = co_await cloud::send_no_content(scope.cloud->client(), std::move(call));
  // The scope is a reference and is read again after the await, so it must outlive the task.
  co_return settle_error(*scope.cloud, std::move(outcome));
}

Task<void> del(const cloud::Scope& scope, std::string_view path) {
  return send_no_content(scope, Method::del, path);
}

}  // namespace quorvel::remote
