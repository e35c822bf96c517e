#pragma once
// The proposals Claude writes for the leads' activities, under "/v1/orgs/" and the scope's organisation.

#include <optional>
#include <string>

#include "core/proposals.hpp"
#include "remote/http/api.hpp"

namespace quorvel::remote::proposals {

// GET "/proposals/" + id: none when the server has no such proposal, the session untouched.
Task<std::optional<core::proposals::Proposal>> proposal(const cloud::Scope& scope, const std::string& proposal_id);

}  // namespace quorvel::remote::proposals
