/*
 * Registers the two channel tools as routes that hand their work to state::Publications, one
 * reading the channels and one setting whose a channel is. Arguments are read into
 * ChannelOwnerArgs first, so a use-case receives values that have already been parsed.
 */
#include "mcp/channels.hpp"

#include "app_state.hpp"
#include "core/channels.hpp"
#include "core/json/codec.hpp"
#include "mcp/main_tools.hpp"
#include "state/publications.hpp"

namespace quorvel::mcp {

// The counterpart of QV_JSON(ChannelOwnerArgs) in channels.hpp; an argument struct added here
// needs both lines.
QV_JSON_DEFINE(ChannelOwnerArgs)

std::vector<Route> channels_tools() {
  // The member pointers after the use-case are passed as its parameters in that order: channel,
  // then owner. The list goes through as<Channels>, which answers {"channels":[…]}; the owner
  // route has no as<>, so its answer is the bare channel.
  return {
      tool(
          "list_channels",
          "Lists the org's channels: the social accounts connected to its Zezarir account (LinkedIn profiles and "
          "pages, X, Threads, Bluesky, …), which its own posts go out on, read from Zezarir now. Each has its "
          "`platform`, its Zezarir `platformId` (\"linkedin-Xk3pQ9rTzA\"), its name, username, picture and "
          "profile link, `connectionStatus` as Zezarir gives it (`reconnect_required` when the user must connect "
          "it again on app.zezarir.com), and its `owner`: `{ kind: org }` for the org's own page (posts there are "
          "the org's), `{ kind: member, memberId }` for a member's own account (posts there are that member's, in "
          "their voice), or null when nobody said. Needs the org's Zezarir key saved.",
          call<&state::Publications::channels>, as<core::channels::Channels>),
      tool(
          "set_channel_owner",
          "Says whose a channel is (by its platformId from list_channels): the org's (`{ kind: org }`, its own "
          "page) or a member's (`{ kind: member, memberId }`, their own account, a user id from list_org_members), "
          "or nobody's (null). An admin sets any; a member only takes a channel nobody has as their own, or lets "
          "theirs go. Returns the channel, with its owner. Only when the user says whose it is.",
          call<&state::Publications::set_channel_owner, &ChannelOwnerArgs::channel, &ChannelOwnerArgs::owner>),
  };
}

}  // namespace quorvel::mcp
