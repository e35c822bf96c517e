#pragma once
// The companies the organisation follows, under "/v1/orgs/" and the scope's organisation: the list
// and one company, following, the look-up's stored item and details, the assignee, removal, and the
// links between a company and its leads. Where a call answers std::optional, not found is nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/companies.hpp"
#include "transport/api.hpp"

namespace quorvel::remote::companies {

namespace records = quorvel::core::companies;

// GET /companies with search, assignee and from (each only when given), then limit.
Task<records::CompanyPage> list(const cloud::Scope& scope, const records::CompanyFilter& filter,
                                const std::optional<std::string>& from, std::uint32_t limit);
// GET /companies/{id}.
Task<std::optional<records::Company>> company(const cloud::Scope& scope, const std::string& id);
// POST /companies with the page already canonical, and name and logoUrl as given (null when absent).
Task<records::Followed> follow(const cloud::Scope& scope, const records::NewCompany& company);
// GET /companies/{id}/raw: the item of the last look-up as the server keeps it, null before the first.
Task<std::optional<core::json::Value>> item(const cloud::Scope& scope, const std::string& id);
// PUT /companies/{id}/details with a look-up's body: its details, its item and its cost.
Task<std::optional<records::Company>> store_details(const cloud::Scope& scope, const std::string& id,
                                                    const core::json::Value& lookup);
// DELETE /companies/{id}: false when the server had no such company.
Task<bool> remove(const cloud::Scope& scope, const std::string& id);
// PUT /companies/{id}/assignee with {"assigneeId": the member or null}.
Task<std::optional<records::Company>> assign(const cloud::Scope& scope, const std::string& id,
                                             const std::optional<std::string>& assignee_id);
// POST /companies/{id}/leads and /companies/{id}/leads/remove with {"leads": [...]} as given.
Task<std::optional<records::Linked>> link(const cloud::Scope& scope, const std::string& id,
                                          const std::vector<std::string>& leads);
Task<std::optional<records::Unlinked>> unlink(const cloud::Scope& scope, const std::string& id,
                                              const std::vector<std::string>& leads);
// GET /companies/{id}/leads with from (only when given), then limit.
Task<std::optional<records::CompanyLeads>> leads(const cloud::Scope& scope, const std::string& id,
                                                 const std::optional<std::string>& from, std::uint32_t limit);
// GET /leads/{id}/companies: the lead's companies in the order they were linked.
Task<std::vector<records::Company>> of_lead(const cloud::Scope& scope, const std::string& lead_id);

}  // namespace quorvel::remote::companies
