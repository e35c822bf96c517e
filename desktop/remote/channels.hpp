#pragma once
// The organisation's channels at the publishing service, under "/v1/orgs/" and the scope's
// organisation.

#include <optional>
#include <string>
#include <vector>

#include "core/channels.hpp"
#include "core/metrics.hpp"
#include "remote/endpoint.hpp"

namespace quorvel::remote::channels {

// GET "/channels", in the server's order.
inline constexpr Get<Listed<&core::channels::Channels::channels>, "/channels"> list;
// PUT "/channels/" + id + "/owner" with {"owner": the owner, or null for nobody's}: the channel as
// the server now holds it.
Task<core::channels::Channel> set_owner(const cloud::Scope& scope, const std::string& channel,
                                        const std::optional<core::channels::Owner>& owner);
// GET "/channels/" + id + "/stats": the channel's lifetime totals; nothing when the server has no
// such channel.
inline constexpr Get<std::optional<core::metrics::ChannelStats>, "/channels/{}/stats"> stats;

}  // namespace quorvel::remote::channels
