#include "remote/companies.hpp"

#include <utility>

#include "core/json/codec.hpp"

namespace quorvel::remote::companies {

using json = nlohmann::ordered_json;

namespace {

std::string company_path(const std::string& id) { return "/companies/" + encode(id); }

json leads_body(const std::vector<std::string>& leads) {
  json body = json::object();
  body["leads"] = leads;
  return body;
}

}  // namespace

Task<records::CompanyPage> list(const cloud::Scope& scope, const records::CompanyFilter& filter,
                                const std::optional<std::string>& from, std::uint32_t limit) {
  return get<records::CompanyPage>(scope, path_with_query("/companies", {{"search", filter.search},
                                                                         {"assignee", filter.assignee},
                                                                         {"from", from},
                                                                         {"limit", std::to_string(limit)}}));
}

Task<std::optional<records::Company>> company(const cloud::Scope& scope, const std::string& id) {
  return get<std::optional<records::Company>>(scope, company_path(id));
}

Task<records::Followed> follow(const cloud::Scope& scope, const records::NewCompany& company) {
  return post<records::Followed>(scope, "/companies", core::json::write(company));
}

Task<std::optional<core::json::Value>> item(const cloud::Scope& scope, const std::string& id) {
  return get<std::optional<core::json::Value>>(scope, company_path(id) + "/raw");
}

Task<std::optional<records::Company>> store_details(const cloud::Scope& scope, const std::string& id,
                                                    const core::json::Value& lookup) {
  return put<std::optional<records::Company>>(scope, company_path(id) + "/details", lookup);
}

Task<bool> remove(const cloud::Scope& scope, const std::string& id) { return removed(scope, company_path(id)); }

Task<std::optional<records::Company>> assign(const cloud::Scope& scope, const std::string& id,
                                             const std::optional<std::string>& assignee_id) {
  json body = json::object();
  body["assigneeId"] = assignee_id ? json(*assignee_id) : json(nullptr);
  return put<std::optional<records::Company>>(scope, company_path(id) + "/assignee", body);
}

Task<std::optional<records::Linked>> link(const cloud::Scope& scope, const std::string& id,
                                          const std::vector<std::string>& leads) {
  return post<std::optional<records::Linked>>(scope, company_path(id) + "/leads", leads_body(leads));
}

Task<std::optional<records::Unlinked>> unlink(const cloud::Scope& scope, const std::string& id,
                                              const std::vector<std::string>& leads) {
  return post<std::optional<records::Unlinked>>(scope, company_path(id) + "/leads/remove", leads_body(leads));
}

Task<std::optional<records::CompanyLeads>> leads(const cloud::Scope& scope, const std::string& id,
                                                 const std::optional<std::string>& from, std::uint32_t limit) {
  return get<std::optional<records::CompanyLeads>>(
      scope, path_with_query(company_path(id) + "/leads", {{"from", from}, {"limit", std::to_string(limit)}}));
}

Task<std::vector<records::Company>> of_lead(const cloud::Scope& scope, const std::string& lead_id) {
  QV_CO_TRY(auto answered, co_await get<records::Companies>(scope, "/leads/" + encode(lead_id) + "/companies"));
  co_return std::move(answered.companies);
}

}  // namespace quorvel::remote::companies
