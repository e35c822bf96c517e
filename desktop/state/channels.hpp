#pragma once
// The organisation's channels, read fresh from the server for each reader.

#include <vector>

#include "core/channels.hpp"
#include "runtime/asio.hpp"

namespace quorvel::state {

struct Shared;

// In the server's order.
Task<std::vector<core::channels::Channel>> channels(Shared& shared);

}  // namespace quorvel::state
