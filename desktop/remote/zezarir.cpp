/*
 * Sends the two account requests that need code of their own: one turns a filter into a query and
 * unwraps the listed accounts, the other puts an owner or null in a body.
 */
#include "remote/zezarir.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote::zezarir {

namespace records = quorvel::core::zezarir;

Task<std::vector<records::Account>> accounts(const cloud::Scope& scope, const records::AccountFilter& filter) {
  const auto path = path_with_query("/zezarir/accounts", {{"platform", word_of(filter.platform)}, {"key", filter.key}});
  QV_CO_TRY(auto listed, co_await get<records::AccountList>(scope, path));
  co_return std::move(listed.accounts);
}

Task<records::Account> set_account_owner(const cloud::Scope& scope, const std::string& id,
                                        const std::optional<core::channels::Owner>& owner) {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  // Without an owner the key stays, with a null value, so that clearing one is still spelled out
  // in the body.
  body["owner"] = owner ? core::json::write(*owner) : nlohmann::ordered_json(nullptr);
  return put<records::Account>(scope, "/zezarir/accounts/" + encode(id) + "/owner", body);
}

}  // namespace quorvel::remote::zezarir
