#pragma once
// The organisation's channels at the publishing service, under "/v1/orgs/" and the scope's
// organisation.

#include <vector>

#include "core/channels.hpp"
#include "remote/http/api.hpp"

namespace quorvel::remote::channels {

// GET "/channels", in the server's order.
Task<std::vector<core::channels::Channel>> list(const cloud::Scope& scope);

}  // namespace quorvel::remote::channels
