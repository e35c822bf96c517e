#pragma once
// The organisation's accounts at the publishing service, read fresh from the server for each
// reader, and the member's choice of the LinkedIn account their comments go out as.

#include <string>
#include <vector>

#include "core/zezarir.hpp"
#include "runtime/asio.hpp"

namespace quorvel::state {

struct Shared;

// The accounts the org's keys reach, in the server's order.
Task<std::vector<core::zezarir::Account>> zezarir_accounts(Shared& shared, core::zezarir::AccountFilter filter);
// The LinkedIn accounts connected to the org's Zezarir account, in the server's order.
Task<core::zezarir::Connections> zezarir_connections(Shared& shared);
// Chooses the member's LinkedIn account by its id at Zezarir, matched exactly among the LinkedIn
// accounts that any key of the org reaches; the server decides whether the member may take it.
Task<void> set_zezarir_platform(Shared& shared, std::string platform_id);

}  // namespace quorvel::state
