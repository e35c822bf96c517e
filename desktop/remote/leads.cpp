#include "remote/leads.hpp"

namespace quorvel::remote::leads {

namespace records = quorvel::core::leads;

Task<std::vector<records::Lead>> all(const cloud::Scope& scope) {
  QV_CO_TRY(auto listed, co_await get<records::Leads>(scope, "/leads/all"));
  co_return std::move(listed.leads);
}

Task<std::vector<records::Candidate>> candidates(const cloud::Scope& scope) {
  QV_CO_TRY(auto listed, co_await get<records::Candidates>(scope, "/runs/candidates"));
  co_return std::move(listed.leads);
}

}  // namespace quorvel::remote::leads
