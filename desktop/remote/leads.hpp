#pragma once
// The organisation's leads, under "/v1/orgs/" and the scope's organisation.

#include "core/leads.hpp"
#include "remote/http/api.hpp"

namespace quorvel::remote::leads {

// GET /leads/all: every lead, oldest first.
Task<core::leads::Leads> all(const cloud::Scope& scope);

}  // namespace quorvel::remote::leads
