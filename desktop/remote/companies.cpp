/*
 * Composes the path, query and body of the company requests that need more than a fixed path, and
 * returns the transport's task for the caller to await.
 */
#include "remote/companies.hpp"

#include <utility>

#include "core/json/codec.hpp"

namespace quorvel::remote::companies {

using json = nlohmann::ordered_json;

namespace {

// Encoding keeps the id one segment: "a/b" becomes "/companies/a%2Fb" and not a path one level
// deeper.
std::string company_path(const std::string& id) { return "/companies/" + encode(id); }

}  // namespace

Task<records::CompanyPage> list(const cloud::Scope& scope, const records::CompanyFilter& filter,
                                const std::optional<std::string>& from, std::uint32_t limit) {
  // from stays optional here so that it drops out when absent; limit is always sent.
  return get<records::CompanyPage>(scope, path_with_query("/companies", {{"search", filter.search},
                                                                         {"assignee", filter.assignee},
                                                                         {"from", from},
                                                                         {"limit", std::to_string(limit)}}));
}

Task<std::optional<records::Company>> assign(const cloud::Scope& scope, const std::string& id,
                                             const std::optional<std::string>& assignee_id) {
  json body = json::object();
  // No assignee is sent as {"assigneeId":null}, with the key still present. Both arms are wrapped
  // in json because the conditional needs one common type.
  body["assigneeId"] = assignee_id ? json(*assignee_id) : json(nullptr);
  return put<std::optional<records::Company>>(scope, company_path(id) + "/assignee", body);
}

Task<std::optional<records::CompanyLeads>> leads(const cloud::Scope& scope, const std::string& id,
                                                 const std::optional<std::string>& from, std::uint32_t limit) {
  return get<std::optional<records::CompanyLeads>>(
      scope, path_with_query(company_path(id) + "/leads", {{"from", from}, {"limit", std::to_string(limit)}}));
}

}  // namespace quorvel::remote::companies
