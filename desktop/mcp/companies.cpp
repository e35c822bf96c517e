/*
 * Builds the router of the company tools, where a tool is a name, a description for the assistant
 * and a handler. Apart from find_company, the handlers are call<> bindings: they pick members out
 * of the tool's argument record, pass them to a state::Companies method, and where as<> is given,
 * put the result in an answer record. find_company is a coroutine of its own, which reduces the
 * page to its canonical address, takes the org's scope and sends one GET request.
 */
#include "mcp/companies.hpp"

#include <utility>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "core/links.hpp"
#include "mcp/answers.hpp"
#include "mcp/router.hpp"
#include "transport/api.hpp"
#include "state/companies.hpp"

namespace quorvel::mcp {

namespace companies {

// These definitions match the QV_JSON declarations of the header one for one, so a record added
// there needs its line here too. LeadArgs has none, as the header only brings it in from
// quorvel::mcp with a using-declaration.
QV_JSON_DEFINE(CompaniesArgs)
QV_JSON_DEFINE(CompanyArgs)
QV_JSON_DEFINE(CompanyList)
QV_JSON_DEFINE(FindCompanyArgs)
QV_JSON_DEFINE(FoundCompany)
QV_JSON_DEFINE(CompanyItem)
QV_JSON_DEFINE(AssignCompanyArgs)
QV_JSON_DEFINE(CompanyLeadsArgs)
QV_JSON_DEFINE(LinkArgs)

}  // namespace companies

namespace {

using namespace companies;
namespace records = quorvel::core::companies;

// The server tells which followed company, if any, is at the page; it only ever sees the page's
// canonical address.
Task<FoundCompany> find_company(Server& server, FindCompanyArgs args) {
  auto canonical = core::links::normalise_company_url(args.page);
  // This check comes before the scope is asked for, so a wrong page is refused with its own
  // message whatever the session's state, and no request is sent.
  if (!canonical) co_return core::fail(records::not_a_company_page(args.page));
  QV_CO_TRY(auto scope, server.state()->scope());
  // The address goes into the query percent-encoded, and is moved since nothing reads it
  // afterwards. The path starts below the org: the scope supplies what comes before it, such as
  // /v1/orgs/o1.
  const auto path = remote::path_with_query("/companies/find", {{"profile", std::move(*canonical)}});
  // Finding nothing is an answer and not a failure: a body of {"company":null} or {} reads as a
  // FoundCompany with no company.
  co_return co_await remote::get<FoundCompany>(scope, path);
}

}  // namespace

// Builds a new Router at each call. The member pointers in a call<> stand in the order of the
// method's parameters, so a change to a state::Companies signature has to be followed here. The
// names, descriptions and schemas are pinned by a golden file and the number of tools by a test,
// so a change to the catalogue changes those as well.
Router companies_tool_router() {
  // or_else fills in a limit that is absent or null, giving 50; a limit of 0 is a value and passes
  // through it. whole<> hands over the entire record where the method takes one, and as<> names a
  // bare result, so that a null item is answered as {"item":null}.
  return Router{
      tool("list_companies",
           "A page of the companies the org follows, the latest added first: each its LinkedIn page, what HarvestAPI "
           "told of it (name, tagline, description, website, logo, industries, specialities, employee count and "
           "declared range, followers, founding year, headquarters, type, phone; `lookedUpAt` null while it is still "
           "being looked up), the member assigned it (`assigneeId`, a user id from list_org_members), its company tags "
           "(`tagIds`, from list_subject_tags) and how many of the org's leads work there (`leadCount`). Keep to "
           "`filter`: `search` words, and `assignee` (\"me\", \"none\", or a user id). Page with `cursor` set to the "
           "previous page's `next` (null after the last page).",
           call<&state::Companies::list_page, &CompaniesArgs::filter, &CompaniesArgs::cursor,
                or_else<&CompaniesArgs::limit, page_default>>),
      tool("get_company", "One company the org follows, by its id.",
           call<&state::Companies::company, &CompanyArgs::id>),
      tool("find_company",
           "The company the org follows at a LinkedIn company page (or any of its subpages: its people, its posts), in "
           "any form; `company` null when it follows none there.",
           &find_company),
      tool("follow_company",
           "Follows a company from its LinkedIn page (`page`, any of its pages, in any form), assigned to the user, "
           "with the `name` and `logoUrl` the page shows if known. It is looked up on HarvestAPI in the background, "
           "billed to the org's Apify account (about $0.004): its details land within a minute (get_company; "
           "`lookedUpAt` set). One followed already is answered as it is (`added` false). Link the leads who work "
           "there with link_leads_to_company. Only when the user asks.",
           call<&state::Companies::follow, whole<records::NewCompany>>),
      tool("look_up_company",
           "Looks a company up on HarvestAPI again, now, waiting for it (up to a few minutes), billed to the org's "
           "Apify account (about $0.004): for one whose look-up failed (`lookedUpAt` still null a while after it was "
           "followed) or that changed on LinkedIn. Returns the company as it stands after. Only when the user asks.",
           call<&state::Companies::look_up, &CompanyArgs::id>),
      tool("get_company_item",
           "The item HarvestAPI returned at a company's last look-up, whole, as received (`item`; null before its "
           "first): its locations, funding rounds, logos and anything get_company leaves out.",
           call<&state::Companies::item, &CompanyArgs::id>, as<CompanyItem>),
      tool("assign_company",
           "Assigns a company to a member (`assigneeId`, a user id from list_org_members), or to no one (null). "
           "Returns the company.",
           call<&state::Companies::assign, &AssignCompanyArgs::id, &AssignCompanyArgs::assignee_id>),
      tool("remove_company",
           "Stops following a company: it, its tags and its links to its leads go; the leads stay leads. Only when "
           "the user asks to remove it.",
           call<&state::Companies::remove, &CompanyArgs::id>, as<Removed>),
      tool("list_company_leads",
           "A page of the leads who work at a company (on the list or archived), in the order they were linked, each "
           "as list_leads gives it. Page with `cursor` set to the previous page's `next` (null after the last page).",
           call<&state::Companies::company_leads_page, &CompanyLeadsArgs::id, &CompanyLeadsArgs::cursor,
                or_else<&CompanyLeadsArgs::limit, page_default>>),
      tool("link_leads_to_company",
           "Links leads to a company they work at (a lead may work at several): each lead by its id or its LinkedIn "
           "profile, which must be one of the org's leads already (add_leads first). Returns how many were linked "
           "anew.",
           call<&state::Companies::link_leads, &LinkArgs::company_id, &LinkArgs::leads>, as<records::Linked>),
      tool("unlink_leads_from_company",
           "Unlinks leads from a company (they no longer work there), each by its id or its LinkedIn profile; they "
           "stay leads. Returns how many were linked.",
           call<&state::Companies::unlink_leads, &LinkArgs::company_id, &LinkArgs::leads>, as<records::Unlinked>),
      tool("list_lead_companies", "The companies a lead works at, in the order they were linked.",
           call<&state::Companies::lead_companies, &LeadArgs::lead_id>, as<CompanyList>),
  };
}

}  // namespace quorvel::mcp
