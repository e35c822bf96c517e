#pragma once
// The organisation's leads, under "/v1/orgs/" and the scope's organisation.

#include "core/leads.hpp"
#include "remote/http/api.hpp"

namespace quorvel::remote::leads {

// GET /leads/all: every lead, oldest first.
Task<core::leads::Leads> all(const cloud::Scope& scope);
// GET /runs/candidates: what ordering a run needs of each lead, in the server's order.
Task<core::leads::Candidates> candidates(const cloud::Scope& scope);

}  // namespace quorvel::remote::leads
