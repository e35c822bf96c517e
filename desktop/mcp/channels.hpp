#pragma once
// The argument of the tool that says whose one of the organisation's channels is.

#include <optional>
#include <string>

#include "core/channel_owners.hpp"
#include "core/json/record.hpp"

namespace quorvel::mcp {

namespace json = quorvel::core::json;

struct ChannelOwnerArgs {
  std::string channel;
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

}  // namespace quorvel::mcp
