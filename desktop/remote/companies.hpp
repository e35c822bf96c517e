#pragma once
// The companies the organisation follows, under "/v1/orgs/" and the scope's organisation: the list
// and one company, following, the look-up's stored item and details, the assignee, removal, and the
// links between a company and its leads. Where a call answers std::optional, not found is nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/companies.hpp"
#include "remote/endpoint.hpp"

namespace quorvel::remote::companies {

namespace records = quorvel::core::companies;

// GET /companies with search, assignee and from (each only when given), then limit.
Task<records::CompanyPage> list(const cloud::Scope& scope, const records::CompanyFilter& filter,
                                const std::optional<std::string>& from, std::uint32_t limit);
// GET /companies/{id}.
inline constexpr Get<std::optional<records::Company>, "/companies/{}"> company;
// POST /companies with the page already canonical, and name and logoUrl as given (null when absent).
inline constexpr Post<records::Followed, "/companies", Whole<records::NewCompany>> follow;
// GET /companies/{id}/raw: the item of the last look-up as the server keeps it, null before the first.
inline constexpr Get<std::optional<core::json::Value>, "/companies/{}/raw"> item;
// PUT /companies/{id}/details with a look-up's body: its details, its item and its cost.
inline constexpr Put<std::optional<records::Company>, "/companies/{}/details", Json> store_details;
// DELETE /companies/{id}: false when the server had no such company.
inline constexpr Remove<"/companies/{}"> remove;
// PUT /companies/{id}/assignee with {"assigneeId": the member or null}.
Task<std::optional<records::Company>> assign(const cloud::Scope& scope, const std::string& id,
                                             const std::optional<std::string>& assignee_id);
// POST /companies/{id}/leads and /companies/{id}/leads/remove with {"leads": [...]} as given.
inline constexpr Post<std::optional<records::Linked>, "/companies/{}/leads", Keys<Key<"leads", std::vector<std::string>>>>
    link;
inline constexpr Post<std::optional<records::Unlinked>, "/companies/{}/leads/remove",
                          Keys<Key<"leads", std::vector<std::string>>>>
    unlink;
// GET /companies/{id}/leads with from (only when given), then limit.
Task<std::optional<records::CompanyLeads>> leads(const cloud::Scope& scope, const std::string& id,
                                                 const std::optional<std::string>& from, std::uint32_t limit);
// GET /leads/{id}/companies: the lead's companies in the order they were linked.
inline constexpr Get<Listed<&records::Companies::companies>, "/leads/{}/companies"> of_lead;

}  // namespace quorvel::remote::companies
