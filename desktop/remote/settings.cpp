/*
 * Reads, saves and removes one secret by name, each at the path that secret_path builds with the
 * name encoded.
 */
#include "remote/settings.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote::settings {

using json = nlohmann::ordered_json;
namespace records = quorvel::core::settings;

namespace {

std::string secret_path(std::string_view name) { return "/secrets/" + encode(name); }

}  // namespace

Task<records::Hint> put_secret(const cloud::Scope& scope, std::string_view name, std::string value) {
  return put<records::Hint>(scope, secret_path(name), json{{"value", std::move(value)}});
}

Task<std::optional<std::string>> apify_token(const cloud::Scope& scope) {
  auto token = co_await get<std::optional<records::Token>>(scope, secret_path("apify-token"));
  // A failure is passed on as it is, so a caller can tell it from the empty optional of a token
  // that was not saved.
  if (!token) co_return quorvel::core::fail(std::move(token).error());
  if (!*token) co_return std::optional<std::string>();
  co_return std::optional<std::string>(std::move(token->value().token));
}

Task<void> delete_secret(const cloud::Scope& scope, std::string_view name) {
  // Asked for unsettled, so that not found can be turned into success before settled deals with
  // the other outcomes.
  auto outcome = co_await del<Unsettled<void>>(scope, secret_path(name));
  // Not found is what removing leaves anyway.
  if (!outcome && outcome.error().kind == ApiErrorKind::not_found) co_return Result<void>();
  co_return settled<void>(scope, std::move(outcome));
}

}  // namespace quorvel::remote::settings
