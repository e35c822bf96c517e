/*
 * Declares the arguments of the tool that sets a channel's owner, with the record description they
 * are read by and whose texts explain the fields to the caller.
 */
#pragma once
// The channel tools: the organisation's channels read now, and whose one of them is.

#include <optional>
#include <string>

#include "core/channel_owners.hpp"
#include "core/channels.hpp"
#include "core/json/record.hpp"
#include "runtime/asio.hpp"

namespace quorvel::mcp {

namespace json = quorvel::core::json;

struct ChannelOwnerArgs {
  std::string channel;
  // Left out and null both read as none, so a call naming just the channel clears its owner: the
  // PUT then carries {"owner":null}.
  std::optional<quorvel::core::channels::Owner> owner;  // none: nobody's
  static constexpr auto describe() {
    return json::record<ChannelOwnerArgs>(
               "",
               json::field<&ChannelOwnerArgs::channel>(
                   "channel", "The channel, by its `platformId` from list_channels: \"linkedin-Xk3pQ9rTzA\"."),
               json::field<&ChannelOwnerArgs::owner>(
                   "owner", "Whose it is: `{ \"kind\": \"org\" }` (the org's own page), `{ \"kind\": \"member\", "
                            "\"memberId\": \"…\" }` (a member's own account, a user id from list_org_members), or null "
                            "for nobody's."))
        .closed();
  }
};
QV_JSON(ChannelOwnerArgs);

class Server;

}  // namespace quorvel::mcp
