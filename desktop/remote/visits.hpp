#pragma once
// The LinkedIn visits the API server counts, under "/v1/orgs/" and the scope's organisation.

#include <string>

#include "core/visits.hpp"
#include "remote/http/api.hpp"

namespace quorvel::remote::visits {

// GET "/me/visits": the signed-in member's own.
Task<core::visits::MemberVisits> own(const cloud::Scope& scope);
// GET "/members/" + id + "/visits": any id is sent; whether the member may read it is the server's call.
Task<core::visits::MemberVisits> member(const cloud::Scope& scope, const std::string& member_id);

}  // namespace quorvel::remote::visits
