#pragma once
// The proposals Claude writes for the leads' activities, under "/v1/orgs/" and the scope's organisation.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/proposals.hpp"
#include "core/review.hpp"
#include "remote/http/api.hpp"

namespace quorvel::remote::proposals {

// GET "/proposals/" + id: none when the server has no such proposal, the session untouched.
Task<std::optional<core::proposals::Proposal>> proposal(const cloud::Scope& scope, const std::string& proposal_id);

// GET "/proposals?status=…&from=…&limit=…", the activities beside the proposals.
Task<core::review::ServerProposalPage> list(const cloud::Scope& scope, core::proposals::Status status,
                                            const std::optional<std::string>& from, std::uint32_t limit);

// POST {} to "/proposals/" + id + "/retry": the proposal written again, or the server's conflict.
Task<std::variant<core::proposals::Proposal, Conflict>> retry(const cloud::Scope& scope, const std::string& proposal_id);

// GET "/proposals/" + id + "/transcript" as it was stored: none when the server keeps none.
Task<std::optional<nlohmann::ordered_json>> transcript(const cloud::Scope& scope, const std::string& proposal_id);

}  // namespace quorvel::remote::proposals
