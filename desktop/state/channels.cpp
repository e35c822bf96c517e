/*
 * Reads the channels or sets one's owner with a single server call under the current scope,
 * keeping no copy here.
 */
#include "state/channels.hpp"

#include "connection/cloud.hpp"
#include "remote/channels.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

Task<std::vector<core::channels::Channel>> channels(Shared& shared) {
  QV_CO_TRY(auto scope, shared.scope());
  co_return co_await remote::channels::list(scope);
}

Task<core::channels::Channel> set_channel_owner(Shared& shared, std::string platform_id,
                                                std::optional<core::channels::Owner> owner) {
  QV_CO_TRY(auto scope, shared.scope());
  QV_CO_TRY(auto channel, co_await remote::channels::set_owner(scope, platform_id, owner));
  // Reached only when the server took the change; a failure returns above and announces nothing.
  shared.announce({quorvel::core::Topic::channels});
  co_return channel;
}

}  // namespace quorvel::state
