/*
 * Builds the paths of API calls and turns their failures into sentences. Organisation ids and
 * query values pass through encode, while the path given by the caller is appended as it stands.
 * Downloads await the client's bytes and then go through answer, which hands a failure to settle
 * with the token the call carried.
 */
#include "transport/api.hpp"

namespace quorvel::remote {

std::string encode(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // Unsigned, so that bytes from 0x80 up give a valid index into hex: 0xC3 splits into 12 and 3
  // and is written "%C3".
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
    if (!value) continue;
    // Keys are written unencoded, so they must already be fit for a URL. A value that is set but
    // empty still appears, as "key=".
    query += (query.empty() ? "" : "&") + key + "=" + encode(*value);
  }
  if (query.empty()) return std::string(path);
  return std::string(path) + "?" + query;
}

std::optional<std::string> joined(const std::vector<std::string>& texts) {
  // None rather than an empty text, so that path_with_query leaves the pair out. There the commas
  // are encoded too: "a,b" is sent as "a%2Cb".
  if (texts.empty()) return std::nullopt;
  std::string out;
  for (const auto& text : texts) {
    if (!out.empty()) out += ',';
    out += text;
  }
  return out;
}

std::string org_path(std::string_view org, std::string_view path) {
  return "/v1/orgs/" + encode(org) + std::string(path);
}

std::string org_path(const cloud::Scope& scope, std::string_view path) { return org_path(scope.org, path); }

quorvel::core::Error settle(Cloud& cloud, ApiError error, const std::optional<std::string>& carried_token) {
  if (error.kind == ApiErrorKind::signed_out && carried_token) {
    auto forgotten = cloud.forget_session_of(*carried_token);
    // This error replaces the server's message.
    if (!forgotten.ok()) return std::move(forgotten).error();
  }
  return quorvel::core::Error{std::move(error.message)};
}

namespace detail {

cloud::Call call_at(const cloud::Scope& scope, Method method, std::string_view path) {
  return cloud::Call(method, org_path(scope, path), scope.token);
}

cloud::Call call_at(const cloud::AccountScope& scope, Method method, std::string_view path) {
  return cloud::Call(method, "/v1" + std::string(path), scope.token);
}

Sending::Sending(std::shared_ptr<Cloud> cloud, const cloud::Call& call, cloud::ShapeLog log)
    : cloud(std::move(cloud)), carried_token(call.token), log(log) {}
Sending::Sending(Sending&& other) noexcept = default;
Sending::~Sending() = default;

Task<cloud::Fetched> perform_download(std::shared_ptr<Cloud> cloud, cloud::Call call,
                                     std::optional<std::string> range) {
  // Copied first, because the call's token is moved into the request below and settling needs it
  // after the wait.
  const std::optional<std::string> carried_token = call.token;
  auto fetched = co_await cloud->client().fetch_bytes(std::move(call.path), std::move(call.token), std::move(range));
  co_return answer<cloud::Fetched>(*cloud, carried_token, std::move(fetched));
}

Task<std::optional<cloud::Fetched>> perform_download_if_found(std::shared_ptr<Cloud> cloud, cloud::Call call) {
  const std::optional<std::string> carried_token = call.token;
  auto fetched = co_await cloud->client().fetch_bytes(std::move(call.path), std::move(call.token));
  // Taken out before answer, which would settle it as a failure like the others.
  if (!fetched.ok() && fetched.error().kind == ApiErrorKind::not_found) co_return std::optional<cloud::Fetched>();
  QV_CO_TRY(auto got, answer<cloud::Fetched>(*cloud, carried_token, std::move(fetched)));
  co_return std::optional<cloud::Fetched>(std::move(got));
}

}  // namespace detail

}  // namespace quorvel::remote
