#include "remote/leads.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote::leads {

Task<core::leads::Leads> all(const cloud::Scope& scope) { return get<core::leads::Leads>(scope, "/leads/all"); }

Task<core::leads::Candidates> candidates(const cloud::Scope& scope) {
  return get<core::leads::Candidates>(scope, "/runs/candidates");
}

}  // namespace quorvel::remote::leads
