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
  body["owner"] = owner ? core::json::write(*owner) : nlohmann::ordered_json(nullptr);
  return put<records::Account>(scope, "/zezarir/accounts/" + encode(id) + "/owner", body);
}

Task<records::Connections> connections(const cloud::Scope& scope) {
  return get<records::Connections>(scope, "/zezarir/connections");
}

namespace {
std::string key_path(const std::string& id) { return "/zezarir/keys/" + encode(id); }
}  // namespace

Task<std::vector<records::ZezarirKey>> keys(const cloud::Scope& scope) {
  QV_CO_TRY(auto listed, co_await get<records::KeyList>(scope, "/zezarir/keys"));
  co_return std::move(listed.keys);
}

Task<records::AddedKey> add_key(const cloud::Scope& scope, const std::string& name, const std::string& key) {
  const nlohmann::ordered_json body{{"name", name}, {"key", key}};
  return post<records::AddedKey>(scope, "/zezarir/keys", body);
}

Task<records::ZezarirKey> update_key(const cloud::Scope& scope, const std::string& id,
                                     const nlohmann::ordered_json& change) {
  return put<records::ZezarirKey>(scope, key_path(id), change);
}

Task<bool> delete_key(const cloud::Scope& scope, const std::string& id) { return removed(scope, key_path(id)); }

Task<records::ZezarirKey> sync_key(const cloud::Scope& scope, const std::string& id) {
  const auto body = nlohmann::ordered_json::object();
  return post<records::ZezarirKey>(scope, key_path(id) + "/sync", body);
}

}  // namespace quorvel::remote::zezarir
