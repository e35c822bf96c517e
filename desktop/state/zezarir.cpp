/*
 * Lists the org's accounts under a scope taken anew for each call, and saves the member's LinkedIn
 * choice only once such a listing contains it. An error from the scope, the listing or the save
 * goes back to the caller.
 */
#include "state/zezarir.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "config.hpp"
#include "connection/cloud.hpp"
#include "remote/zezarir.hpp"
#include "state/settings.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace records = quorvel::core::zezarir;

namespace {

std::string not_reached(const std::string& platform_id) {
  return "no key of the org reaches the LinkedIn account " + platform_id + ": connect it on " +
         std::string(config::zezarir_web);
}

}  // namespace

Task<std::vector<records::Account>> zezarir_accounts(Shared& shared, records::AccountFilter filter) {
  QV_CO_TRY(auto scope, shared.scope());
  co_return co_await remote::zezarir::accounts(scope, filter);
}

Task<records::Connections> zezarir_connections(Shared& shared) {
  QV_CO_TRY(auto scope, shared.scope());
  co_return co_await remote::zezarir::connections(scope);
}

Task<void> set_zezarir_platform(Shared& shared, std::string platform_id) {
  records::AccountFilter linkedin{core::channels::Platform::linkedin, std::nullopt};
  auto listing = zezarir_accounts(shared, std::move(linkedin));
  QV_CO_TRY(auto accounts, co_await std::move(listing));
  // The ids are compared as whole strings, case included: against a listing of "a1" and "b2", "A1"
  // is not reached. An empty listing reaches nothing.
  const bool reached = std::any_of(accounts.begin(), accounts.end(),
                                   [&](const records::Account& a) { return a.platform_id == platform_id; });
  // Stopping here comes before the settings update, so a refused id leaves the earlier choice as
  // it was.
  if (!reached) co_return quorvel::core::fail(not_reached(platform_id));
  nlohmann::ordered_json change = nlohmann::ordered_json::object();
  // The change holds this one key alone.
  change["zezarirPlatform"] = platform_id;
  auto saving = update_member_settings(shared, std::move(change));
  co_return co_await std::move(saving);
}

}  // namespace quorvel::state
