#include "remote/proposals.hpp"

namespace quorvel::remote::proposals {

Task<std::optional<core::proposals::Proposal>> proposal(const cloud::Scope& scope, const std::string& proposal_id) {
  return get<std::optional<core::proposals::Proposal>>(scope, "/proposals/" + encode(proposal_id));
}

}  // namespace quorvel::remote::proposals
