#include "mcp/channels.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/router.hpp"
#include "state/publications.hpp"

namespace quorvel::mcp {

QV_JSON_DEFINE(ChannelOwnerArgs)

Task<core::channels::Channels> list_channels(Server& server) {
  auto listing = server.state()->publications->channels();
  QV_CO_TRY(auto channels, co_await std::move(listing));
  co_return core::channels::Channels{std::move(channels)};
}

Task<core::channels::Channel> set_channel_owner(Server& server, ChannelOwnerArgs args) {
  auto setting = server.state()->publications->set_channel_owner(std::move(args.channel), std::move(args.owner));
  co_return co_await std::move(setting);
}

}  // namespace quorvel::mcp
