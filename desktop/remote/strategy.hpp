#pragma once
// The strategies as published, under "/v1/orgs/" and the scope's organisation: the organisation's,
// the member's own and another member's.

#include <optional>
#include <string>

#include "core/strategy.hpp"
#include "remote/http/api.hpp"

namespace quorvel::remote::strategy {

// GET "/strategy".
Task<core::strategy::Versioned> org(const cloud::Scope& scope);
// GET "/me/strategy".
Task<core::strategy::Versioned> own(const cloud::Scope& scope);
// GET "/members/" + id + "/strategy"; nothing when the server knows no such member.
Task<std::optional<core::strategy::Versioned>> member(const cloud::Scope& scope, const std::string& user_id);

}  // namespace quorvel::remote::strategy
