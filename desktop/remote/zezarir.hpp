#pragma once
// The organisation's accounts at the publishing service, under "/v1/orgs/" and the scope's
// organisation: the social accounts its keys reach, and the LinkedIn accounts connected to it.

#include <optional>
#include <string>
#include <vector>

#include "core/zezarir.hpp"
#include "transport/api.hpp"

namespace quorvel::remote::zezarir {

// GET "/zezarir/accounts" with `platform` and then `key`, each only when given; in the server's order.
Task<std::vector<core::zezarir::Account>> accounts(const cloud::Scope& scope, const core::zezarir::AccountFilter& filter);
// PUT "/zezarir/accounts/" + id + "/owner" with {"owner": the owner, or null for nobody's}.
Task<core::zezarir::Account> set_account_owner(const cloud::Scope& scope, const std::string& id,
                                               const std::optional<core::channels::Owner>& owner);
// GET "/zezarir/connections", in the server's order.
Task<core::zezarir::Connections> connections(const cloud::Scope& scope);

// The organisation's keys: a key's value goes out only in the bodies of adding and changing one.
// GET "/zezarir/keys", in the order they were brought.
Task<std::vector<core::zezarir::ZezarirKey>> keys(const cloud::Scope& scope);
// POST "/zezarir/keys" with {"name", "key"}.
Task<core::zezarir::AddedKey> add_key(const cloud::Scope& scope, const std::string& name, const std::string& key);
// PUT "/zezarir/keys/" + id with the change's set parts only.
Task<core::zezarir::ZezarirKey> update_key(const cloud::Scope& scope, const std::string& id,
                                           const nlohmann::ordered_json& change);
// DELETE "/zezarir/keys/" + id: true when it went, false when the server had none.
Task<bool> delete_key(const cloud::Scope& scope, const std::string& id);
// POST "/zezarir/keys/" + id + "/sync" with {}.
Task<core::zezarir::ZezarirKey> sync_key(const cloud::Scope& scope, const std::string& id);

}  // namespace quorvel::remote::zezarir
