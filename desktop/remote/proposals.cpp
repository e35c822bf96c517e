#include "remote/proposals.hpp"

#include <algorithm>

namespace quorvel::remote::proposals {

Task<std::optional<core::proposals::Proposal>> proposal(const cloud::Scope& scope, const std::string& proposal_id) {
  return get<std::optional<core::proposals::Proposal>>(scope, "/proposals/" + encode(proposal_id));
}

std::uint32_t history_limit(std::uint32_t limit) { return std::clamp<std::uint32_t>(limit, 1, 100); }

Task<core::past::Feed> feed(const cloud::Scope& scope, const std::string& lead_id, std::uint32_t limit) {
  return get<core::past::Feed>(
      scope, path_with_query("/feed", {{"leads", lead_id}, {"limit", std::to_string(history_limit(limit))}}));
}

Task<core::past::PastList> past(const cloud::Scope& scope, const std::string& lead_id, const std::string& except,
                                std::uint32_t limit) {
  return get<core::past::PastList>(scope, path_with_query("/leads/" + encode(lead_id) + "/past",
                                                          {{"except", except}, {"limit", std::to_string(history_limit(limit))}}));
}

}  // namespace quorvel::remote::proposals
