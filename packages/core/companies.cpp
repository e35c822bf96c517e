/*
 * Holds the JSON definition line of each record the header declares, and two functions that word
 * the domain's refusals.
 */
#include "core/companies.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::companies {

QV_JSON_DEFINE(Company)
QV_JSON_DEFINE(Companies)
QV_JSON_DEFINE(NewCompany)
QV_JSON_DEFINE(Followed)
QV_JSON_DEFINE(CompanyFilter)
QV_JSON_DEFINE(CompanyPage)
QV_JSON_DEFINE(CompanyLeads)
QV_JSON_DEFINE(Linked)
QV_JSON_DEFINE(Unlinked)
QV_JSON_DEFINE(CompanyDetails)

Result<void> check_leads_at_a_time(std::size_t count) {
  // The limit itself passes: 500 leads are accepted, 501 refused, and a count of 0 is no error.
  if (count > leads_at_a_time)
    return fail("at most " + std::to_string(leads_at_a_time) + " leads at a time: send the rest after");
  return {};
}

std::string not_a_company_page(std::string_view page) {
  return "not a LinkedIn company page: " + std::string(page);
}

}  // namespace quorvel::core::companies
