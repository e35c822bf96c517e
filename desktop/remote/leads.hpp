#pragma once
// The organisation's leads, under "/v1/orgs/" and the scope's organisation.

#include <vector>

#include "core/leads.hpp"
#include "remote/http/api.hpp"

namespace quorvel::remote::leads {

// Every lead, oldest first.
Task<std::vector<core::leads::Lead>> all(const cloud::Scope& scope);
// What ordering a run needs of each lead, in the server's order.
Task<std::vector<core::leads::Candidate>> candidates(const cloud::Scope& scope);

}  // namespace quorvel::remote::leads
