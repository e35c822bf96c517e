#pragma once
// The organisation's channels, read fresh from the server for each reader.

#include <optional>
#include <string>
#include <vector>

#include "core/channels.hpp"
#include "runtime/asio.hpp"

namespace quorvel::state {

struct Shared;

// In the server's order.
Task<std::vector<core::channels::Channel>> channels(Shared& shared);
// Says whose one channel is (none: nobody's) and answers it as the server now holds it; the server
// decides who may set which owner. Announces `channels` on success.
Task<core::channels::Channel> set_channel_owner(Shared& shared, std::string platform_id,
                                                std::optional<core::channels::Owner> owner);

}  // namespace quorvel::state
