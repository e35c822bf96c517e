#include "state/channels.hpp"

#include "connection/cloud.hpp"
#include "remote/channels.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

Task<std::vector<core::channels::Channel>> channels(Shared& shared) {
  QV_CO_TRY(auto scope, shared.scope());
  co_return co_await remote::channels::list(scope);
}

}  // namespace quorvel::state
