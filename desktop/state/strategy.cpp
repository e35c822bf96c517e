#include "state/strategy.hpp"

#include "connection/cloud.hpp"
#include "remote/strategy.hpp"
#include "state/shared.hpp"

namespace quorvel::state::strategy {

namespace records = quorvel::core::strategy;
using quorvel::core::fail;

Task<records::Versioned> org(Shared& shared) {
  QV_CO_TRY(auto scope, shared.scope());
  co_return co_await remote::strategy::org(scope);
}

Task<records::Versioned> own(Shared& shared) {
  QV_CO_TRY(auto scope, shared.scope());
  co_return co_await remote::strategy::own(scope);
}

Task<records::Versioned> member_strategy(Shared& shared, std::string user_id) {
  QV_CO_TRY(auto scope, shared.scope());
  QV_CO_TRY(auto found, co_await remote::strategy::member(scope, user_id));
  if (!found) co_return fail(no_such_member);
  co_return std::move(*found);
}

}  // namespace quorvel::state::strategy
