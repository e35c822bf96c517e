#pragma once
// The organisation's GitHub repositories, under "/v1/orgs/" and the scope's organisation; fetched
// afresh for every answer of the agent.

#include <vector>

#include "core/github.hpp"
#include "remote/http/api.hpp"

namespace quorvel::remote::github {

// GET "/repositories", in the server's order.
Task<std::vector<core::github::Repository>> repositories(const cloud::Scope& scope);

}  // namespace quorvel::remote::github
