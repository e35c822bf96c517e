#pragma once
// The organisation's accounts at the publishing service, under "/v1/orgs/" and the scope's
// organisation: the social accounts its keys reach, and the LinkedIn accounts connected to it.

#include <vector>

#include "core/zezarir.hpp"
#include "remote/http/api.hpp"

namespace quorvel::remote::zezarir {

// GET "/zezarir/accounts" with `platform` and then `key`, each only when given; in the server's order.
Task<std::vector<core::zezarir::Account>> accounts(const cloud::Scope& scope, const core::zezarir::AccountFilter& filter);
// GET "/zezarir/connections", in the server's order.
Task<core::zezarir::Connections> connections(const cloud::Scope& scope);

}  // namespace quorvel::remote::zezarir
