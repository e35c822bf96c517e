#pragma once
// The company tools: how the assistant lists, reads, finds, follows and looks up the companies the
// org follows, assigns and removes them, and links leads to them, each through the same use-case
// as the page's company commands; find_company alone sends its own request.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/companies.hpp"
#include "core/json/record.hpp"
#include "mcp/records.hpp"

namespace quorvel::mcp {

class Router;

namespace companies {

namespace json = quorvel::core::json;
using quorvel::core::companies::Company;
using quorvel::core::companies::CompanyFilter;

// The paged tools' page when the assistant names no limit.
inline constexpr std::uint32_t page_default = 50;

inline constexpr std::string_view previous_next = "The previous page's `next`, for the page after it.";

struct CompaniesArgs {
  CompanyFilter filter;
  std::optional<std::string> cursor;
  std::optional<std::uint32_t> limit;
  static constexpr auto describe() {
    return json::record<CompaniesArgs>(
               "", json::field<&CompaniesArgs::filter>("filter", "Which companies; all when left out.").or_default(),
               json::field<&CompaniesArgs::cursor>("cursor", previous_next).or_default(),
               json::field<&CompaniesArgs::limit>("limit", "How many companies, 1 to 100; 50 when not given.")
                   .or_default())
        .closed();
  }
};
QV_JSON(CompaniesArgs);

struct CompanyArgs {
  std::string id;
  static constexpr auto describe() {
    return json::record<CompanyArgs>(
               "", json::field<&CompanyArgs::id>("id", "The company's id, from list_companies or find_company."))
        .closed();
  }
};
QV_JSON(CompanyArgs);

using quorvel::mcp::LeadArgs;

struct CompanyList {
  std::vector<Company> companies;
  static constexpr auto describe() {
    return json::record<CompanyList>("The companies a lead works at.", json::field<&CompanyList::companies>("companies"));
  }
};
QV_JSON(CompanyList);

struct FindCompanyArgs {
  std::string page;
  static constexpr auto describe() {
    return json::record<FindCompanyArgs>(
               "", json::field<&FindCompanyArgs::page>("page", "A LinkedIn company page, or any of its subpages, in any form."))
        .closed();
  }
};
QV_JSON(FindCompanyArgs);

// The answer of find_company, and the server's answer to the find request, read the same way.
struct FoundCompany {
  std::optional<Company> company;
  static constexpr auto describe() {
    return json::record<FoundCompany>("A company found at a page, or null.", json::field<&FoundCompany::company>("company"));
  }
};
QV_JSON(FoundCompany);

struct CompanyItem {
  json::Value item;
  static constexpr auto describe() {
    return json::record<CompanyItem>("The item HarvestAPI returned for a company, as received; null before its first look-up.",
                                     // A described key: MCP clients refuse a bare `true` as a property's schema.
                                     json::field<&CompanyItem::item>("item", "HarvestAPI's item, whole; null before the first look-up."));
  }
};
QV_JSON(CompanyItem);

struct AssignCompanyArgs {
  std::string id;
  std::optional<std::string> assignee_id;
  static constexpr auto describe() {
    return json::record<AssignCompanyArgs>(
               "", json::field<&AssignCompanyArgs::id>("id", "The company's id."),
               json::field<&AssignCompanyArgs::assignee_id>(
                   "assigneeId", "The member it goes to (a user id from list_org_members); null for no one."))
        .closed();
  }
};
QV_JSON(AssignCompanyArgs);

struct CompanyLeadsArgs {
  std::string id;
  std::optional<std::string> cursor;
  std::optional<std::uint32_t> limit;
  static constexpr auto describe() {
    return json::record<CompanyLeadsArgs>(
               "", json::field<&CompanyLeadsArgs::id>("id", "The company's id."),
               json::field<&CompanyLeadsArgs::cursor>("cursor", previous_next),
               json::field<&CompanyLeadsArgs::limit>("limit", "How many leads, 1 to 100; 50 when not given."))
        .closed();
  }
};
QV_JSON(CompanyLeadsArgs);

struct LinkArgs {
  std::string company_id;
  std::vector<std::string> leads;
  static constexpr auto describe() {
    return json::record<LinkArgs>(
               "", json::field<&LinkArgs::company_id>("companyId", "The company's id."),
               json::field<&LinkArgs::leads>(
                   "leads", "The leads, each its id (from list_leads) or its LinkedIn profile in any form; at most 500."))
        .closed();
  }
};
QV_JSON(LinkArgs);

}  // namespace companies

// The company tools' catalogue.
Router companies_tool_router();

}  // namespace quorvel::mcp
