#include "state/settings.hpp"

#include "connection/cloud.hpp"
#include "remote/settings.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

using quorvel::core::Result;
using quorvel::core::Topic;
using json = nlohmann::ordered_json;

namespace {

// The session's scope in the organisation this device works in.
Result<cloud::Scope> org_scope(Shared& shared) {
  QV_TRY(Cloud* connected, shared.connection());
  return connected->scope();
}

}  // namespace

Task<void> update_member_settings(Shared& shared, json change) {
  QV_CO_TRY(auto scope, org_scope(shared));
  QV_CO_CHECK(co_await remote::settings::update_member_settings(scope, std::move(change)));
  shared.announce({Topic::settings});
  co_return Result<void>();
}

Task<void> update_org_settings(Shared& shared, json change) {
  QV_CO_TRY(auto scope, org_scope(shared));
  QV_CO_CHECK(co_await remote::settings::update_org_settings(scope, std::move(change)));
  shared.announce({Topic::settings});
  co_return Result<void>();
}

}  // namespace quorvel::state
