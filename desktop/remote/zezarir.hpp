#pragma once
// The organisation's accounts at the publishing service, under "/v1/orgs/" and the scope's
// organisation: the social accounts its keys reach, and the LinkedIn accounts connected to it.

#include <optional>
#include <string>
#include <vector>

#include "core/zezarir.hpp"
#include "remote/endpoint.hpp"

namespace quorvel::remote::zezarir {

// GET "/zezarir/accounts" with `platform` and then `key`, each only when given; in the server's order.
Task<std::vector<core::zezarir::Account>> accounts(const cloud::Scope& scope, const core::zezarir::AccountFilter& filter);
// PUT "/zezarir/accounts/" + id + "/owner" with {"owner": the owner, or null for nobody's}.
Task<core::zezarir::Account> set_account_owner(const cloud::Scope& scope, const std::string& id,
                                               const std::optional<core::channels::Owner>& owner);
// GET "/zezarir/connections", in the server's order.
inline constexpr Get<core::zezarir::Connections, "/zezarir/connections"> connections;

// The organisation's keys: a key's value goes out only in the bodies of adding and changing one.
// GET "/zezarir/keys", in the order they were brought.
inline constexpr Get<Listed<&core::zezarir::KeyList::keys>, "/zezarir/keys"> keys;
// POST "/zezarir/keys" with {"name", "key"}.
inline constexpr Post<core::zezarir::AddedKey, "/zezarir/keys", Keys<Key<"name">, Key<"key">>> add_key;
// PUT "/zezarir/keys/" + id with the change's set parts only.
inline constexpr Put<core::zezarir::ZezarirKey, "/zezarir/keys/{}", Json> update_key;
// DELETE "/zezarir/keys/" + id: true when it went, false when the server had none.
inline constexpr Remove<"/zezarir/keys/{}"> delete_key;
// POST "/zezarir/keys/" + id + "/sync" with {}.
inline constexpr Post<core::zezarir::ZezarirKey, "/zezarir/keys/{}/sync"> sync_key;

}  // namespace quorvel::remote::zezarir
