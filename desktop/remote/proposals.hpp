#pragma once
// The proposals Claude writes for the leads' activities, under "/v1/orgs/" and the scope's organisation.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/past.hpp"
#include "core/proposals.hpp"
#include "core/review.hpp"
#include "core/strategy/answers.hpp"
#include "transport/api.hpp"

namespace quorvel::remote::proposals {

// GET "/proposals/" + id: none when the server has no such proposal, the session untouched.
Task<std::optional<core::proposals::Proposal>> proposal(const cloud::Scope& scope, const std::string& proposal_id);

// GET "/proposals?status=…&from=…&limit=…", the activities beside the proposals.
Task<core::review::ServerProposalPage> list(const cloud::Scope& scope, core::proposals::Status status,
                                            const std::optional<std::string>& from, std::uint32_t limit);

// GET "/proposals/count" with the status's word: how many proposals stand in it.
Task<std::int64_t> count(const cloud::Scope& scope, core::proposals::Status status);
// POST {} to "/proposals/" + id + "/retry": the proposal written again, or the server's conflict.
Task<std::variant<core::proposals::Proposal, Conflict>> retry(const cloud::Scope& scope, const std::string& proposal_id);

// PUT {"reaction", "action", "reason"} to "/proposals/" + id + "/suggestion": the proposal as it
// now stands. A suggestion that cannot be written as JSON is refused before anything is sent.
Task<core::proposals::Proposal> suggest(const cloud::Scope& scope, const std::string& proposal_id,
                                        const core::proposals::Suggestion& suggestion);
// PUT {"choices": [{"text", "reason"} …], "pick"} to "/proposals/" + id + "/choices", the pick
// counted from 1.
Task<core::proposals::Proposal> revise(const cloud::Scope& scope, const std::string& proposal_id,
                                       const std::vector<core::strategy::answers::Choice>& choices, std::size_t pick);

// GET "/proposals/" + id + "/transcript" as it was stored: none when the server keeps none.
Task<std::optional<nlohmann::ordered_json>> transcript(const cloud::Scope& scope, const std::string& proposal_id);

// The limit of the two history reads, kept to 1 through 100.
std::uint32_t history_limit(std::uint32_t limit);
// GET "/feed" with `leads` then `limit`: the lead's recent activities.
Task<core::past::Feed> feed(const cloud::Scope& scope, const std::string& lead_id, std::uint32_t limit);
// GET "/leads/" + id + "/past" with `except` then `limit`: the lead's earlier activities and what
// came of them, the answered one left out.
Task<core::past::PastList> past(const cloud::Scope& scope, const std::string& lead_id, const std::string& except,
                                std::uint32_t limit);

}  // namespace quorvel::remote::proposals
