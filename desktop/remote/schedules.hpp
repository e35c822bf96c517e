#pragma once
// The schedules of engagements, under "/v1/orgs/" and the scope's organisation: a page of them by
// status, scheduling an activity's chosen engagement, cancelling and retrying one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/review.hpp"
#include "core/schedules.hpp"
#include "transport/api.hpp"

namespace quorvel::remote::schedules {

// The statuses' words joined by ",", in the order given.
std::string status_list(const std::vector<core::schedules::Status>& statuses);

// GET "/schedules/count" with "status" (the words joined by ","): how many schedules stand in them.
Task<std::int64_t> count(const cloud::Scope& scope, const std::vector<core::schedules::Status>& statuses);

// GET "/schedules" with "status" (the words joined by ",", sent even when empty), "from" and "limit"
// (kept within 1 to 100), in this order.
Task<core::review::ServerSchedulePage> list(const cloud::Scope& scope, const std::vector<core::schedules::Status>& statuses,
                                            const std::optional<std::string>& from, std::uint32_t limit);

// POST "/activities/" + id + "/schedules" with the engagement, and "?now=true" to send it at once;
// the answer is any JSON value, dropped.
Task<void> schedule(const cloud::Scope& scope, const std::string& activity_id, const core::schedules::Engage& engage,
                    bool now);

// POST "/schedules/" + id + "/cancel" or "/retry" with {}; the answer is any JSON value, dropped.
Task<void> cancel(const cloud::Scope& scope, const std::string& schedule_id);
Task<void> retry(const cloud::Scope& scope, const std::string& schedule_id);

}  // namespace quorvel::remote::schedules
