#pragma once
// The writers of the organisation's and the member's settings on the API server. Nothing is
// cached: after a change the topic `settings` tells every reader to ask the server again.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/settings.hpp"
#include "runtime/asio.hpp"

namespace quorvel::state {

struct Shared;

// The two writers of settings: each takes the session, sends the change (a JSON object of the keys
// that change), drops the answered record and announces `settings`; after any failure nothing is
// announced.
Task<void> update_member_settings(Shared& shared, nlohmann::ordered_json change);
Task<void> update_org_settings(Shared& shared, nlohmann::ordered_json change);

}  // namespace quorvel::state
