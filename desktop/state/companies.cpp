/*
 * Checks what can be checked locally, takes the scope, makes the server call and only then tells
 * the rest of the application what changed. A failure at any step returns at once, so nothing is
 * announced for it. Where the server answers with no value for an id, that becomes the "no such
 * company" failure, except in removal, which answers false.
 */
#include "state/companies.hpp"

#include <utility>

#include "transport/cloud.hpp"
#include "core/links.hpp"
#include "remote/companies.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace records = quorvel::core::companies;
using quorvel::core::fail;
using quorvel::core::Topic;

Task<records::CompanyPage> Companies::list(records::CompanyFilter filter, std::optional<std::string> from) {
  // Not a coroutine itself: the arguments move into the task of list_page, which does the work.
  return list_page(std::move(filter), std::move(from), 50);
}

Task<records::CompanyPage> Companies::list_page(records::CompanyFilter filter, std::optional<std::string> from,
                                                std::uint32_t limit) {
  QV_CO_TRY(auto scope, shared_.scope());
  // The limit is brought into range here, so a caller's 250 asks the server for 100.
  co_return co_await remote::companies::list(scope, filter, from, records::page_size(limit));
}

Task<records::Followed> Companies::follow(records::NewCompany company) {
  auto canonical = core::links::normalise_company_url(company.page);
  // The failure quotes the page as the caller gave it, so it is overwritten only after this check.
  if (!canonical) co_return fail(records::not_a_company_page(company.page));
  company.page = std::move(*canonical);
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto followed, co_await remote::companies::follow(scope, company));
  shared_.announce({Topic::companies});
  // A company never looked up (or whose look-ups all failed) is looked up now, without waiting.
  if (!followed.company.looked_up_at) look_up_in_background(followed.company.id);
  co_return followed;
}

Task<bool> Companies::remove(std::string id) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(bool removed, co_await remote::companies::remove(scope, id));
  // Leads are touched only if a company really went; an unknown id leaves them as they were.
  if (removed) {
    shared_.leads_changed();
    shared_.announce({Topic::companies});
  }
  co_return removed;
}

Task<records::Company> Companies::assign(std::string id, std::optional<std::string> assignee_id) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto assigned, co_await remote::companies::assign(scope, id, assignee_id));
  if (!assigned) co_return fail(std::string(records::no_such_company));
  shared_.announce({Topic::companies});
  co_return std::move(*assigned);
}

Task<std::uint64_t> Companies::link_leads(std::string id, std::vector<std::string> leads) {
  // Checked before the scope is taken, so a list that is too long fails without any request.
  QV_CO_CHECK(records::check_leads_at_a_time(leads.size()));
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto linked, co_await remote::companies::link(scope, id, leads));
  if (!linked) co_return fail(std::string(records::no_such_company));
  // Comes before the announcement, as in unlinking and removal; keep that order in new writes that
  // affect leads.
  shared_.leads_changed();
  shared_.announce({Topic::companies});
  co_return linked->linked;
}

Task<std::uint64_t> Companies::unlink_leads(std::string id, std::vector<std::string> leads) {
  QV_CO_CHECK(records::check_leads_at_a_time(leads.size()));
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto unlinked, co_await remote::companies::unlink(scope, id, leads));
  if (!unlinked) co_return fail(std::string(records::no_such_company));
  shared_.leads_changed();
  shared_.announce({Topic::companies});
  co_return unlinked->unlinked;
}

Task<records::CompanyLeads> Companies::company_leads(std::string id, std::optional<std::string> from) {
  return company_leads_page(std::move(id), std::move(from), 50);
}

Task<records::CompanyLeads> Companies::company_leads_page(std::string id, std::optional<std::string> from,
                                                          std::uint32_t limit) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto page, co_await remote::companies::leads(scope, id, from, records::page_size(limit)));
  if (!page) co_return fail(std::string(records::no_such_company));
  co_return std::move(*page);
}

}  // namespace quorvel::state
