#pragma once
// The responses others made to the member's comments, under "/v1/orgs/" and the scope's
// organisation: one recorded from a LinkedIn notification, an activity's responses, and the replies
// a post's page shows whole.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/responses.hpp"
#include "transport/api.hpp"
#include "remote/review.hpp"

namespace quorvel::remote::responses {

// A response as the member's tidying left it.
struct Notice {
  std::string comment_urn;
  std::optional<std::string> comment_text;
  core::responses::Content response;
  core::responses::Person by;
  std::int64_t made_at = 0;
};

// POST "/responses" with {commentUrn, commentText, response, by, madeAt}; the activities it names, by id.
Task<review::NamedActivities> record(const cloud::Scope& scope, const Notice& notice);

// GET "/activities/" + id + "/responses", in the server's order.
Task<std::vector<core::responses::Response>> list(const cloud::Scope& scope, const std::string& activity_id);

// POST "/responses/shown" with {"replies": [{urn, text}, ...]}; the activities it names, by id.
Task<review::NamedActivities> shown(const cloud::Scope& scope, const std::vector<core::responses::ShownReply>& replies);

}  // namespace quorvel::remote::responses
