#pragma once
// The companies the organisation follows: the company as the API server keeps it, the page it is
// followed from, the filter and pages of the list, a company's leads, and the details a look-up
// of its LinkedIn page stores. Answers of the server are read leniently (other members skipped);
// what the page or the assistant sends (NewCompany, CompanyFilter) refuses members it does not name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.hpp"
#include "core/result.hpp"
#include "core/leads.hpp"

namespace quorvel::core::companies {

// What a look-up read of a company from HarvestAPI's item: every key written, null when absent.
struct CompanyDetails {
  std::optional<std::string> linkedin_id;
  std::optional<std::string> name;
  std::optional<std::string> tagline;
  std::optional<std::string> description;
  std::optional<std::string> website;
  std::optional<std::string> logo_url;
  std::vector<std::string> industries;
  std::vector<std::string> specialities;
  std::optional<std::int64_t> employee_count;
  std::optional<std::string> employee_range;
  std::optional<std::int64_t> follower_count;
  std::optional<std::int64_t> founded_year;
  std::optional<std::string> headquarters;
  std::optional<std::string> company_type;
  std::optional<std::string> phone;

  static constexpr auto describe() {
    return json::record<CompanyDetails>(
        "A company's details as its look-up read them from HarvestAPI's item.",
        json::field<&CompanyDetails::linkedin_id>("linkedinId"), json::field<&CompanyDetails::name>("name"),
        json::field<&CompanyDetails::tagline>("tagline"), json::field<&CompanyDetails::description>("description"),
        json::field<&CompanyDetails::website>("website"), json::field<&CompanyDetails::logo_url>("logoUrl"),
        json::field<&CompanyDetails::industries>("industries"),
        json::field<&CompanyDetails::specialities>("specialities"),
        json::field<&CompanyDetails::employee_count>("employeeCount"),
        json::field<&CompanyDetails::employee_range>("employeeRange"),
        json::field<&CompanyDetails::follower_count>("followerCount"),
        json::field<&CompanyDetails::founded_year>("foundedYear"),
        json::field<&CompanyDetails::headquarters>("headquarters"),
        json::field<&CompanyDetails::company_type>("companyType"), json::field<&CompanyDetails::phone>("phone"));
  }
  friend bool operator==(const CompanyDetails&, const CompanyDetails&) = default;
};
QV_JSON(CompanyDetails);

// The details a look-up stores, with what the server keeps beside them. Its JSON lists the details'
// members between its link and its assignee, each described for the company as the server keeps it.
struct Company : CompanyDetails {
  std::string id;
  std::string linkedin_url;
  std::optional<std::string> assignee_id;
  std::string created_by;
  std::optional<std::int64_t> looked_up_at;
  std::int64_t lead_count = 0;
  std::vector<std::string> tag_ids;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

  static constexpr auto describe() {
    return json::record<Company>(
        "A company.\n\n```json\n"
        R"({ "id": "…", "linkedinUrl": "https://www.linkedin.com/company/veskand", "linkedinId": "76543210",)"
        "\n"
        R"(  "name": "Veskand", "industries": ["Software Development"], "employeeRange": "11-50", …,)"
        "\n"
        R"(  "assigneeId": "…", "lookedUpAt": 1767225600000, "leadCount": 3, "tagIds": ["…"], … })"
        "\n```",
        json::field<&Company::id>("id"),
        json::field<&Company::linkedin_url>("linkedinUrl", "Always canonical: see [`canonical_url`]."),
        json::field<&Company::linkedin_id>("linkedinId", "LinkedIn's numeric id of it, once HarvestAPI gave it."),
        json::field<&Company::name>("name", "Null until the page it was added from, or HarvestAPI, names it."),
        json::field<&Company::tagline>("tagline", "The one line under its name."),
        json::field<&Company::description>("description", "Its \"About\"."),
        json::field<&Company::website>("website"),
        json::field<&Company::logo_url>("logoUrl", "Its logo on LinkedIn's servers; the link may expire."),
        json::field<&Company::industries>("industries"),
        json::field<&Company::specialities>("specialities"),
        json::field<&Company::employee_count>("employeeCount", "How many members LinkedIn counts as working there."),
        json::field<&Company::employee_range>("employeeRange", "The size it declares: \"51-200\"."),
        json::field<&Company::follower_count>("followerCount"),
        json::field<&Company::founded_year>("foundedYear"),
        json::field<&Company::headquarters>("headquarters", "\"Redmond, Washington, US\"."),
        json::field<&Company::company_type>("companyType", "\"Privately Held\", \"Public Company\", …"),
        json::field<&Company::phone>("phone"),
        json::field<&Company::assignee_id>("assigneeId",
                                           "The member it is assigned to (a user id); null while no one is."),
        json::field<&Company::created_by>("createdBy", "The member who added it."),
        json::field<&Company::looked_up_at>("lookedUpAt",
                                            "When HarvestAPI last told of it; null while it is still being looked "
                                            "up."),
        json::field<&Company::lead_count>("leadCount",
                                          "How many of the org's leads (on the list or archived) work there."),
        json::field<&Company::tag_ids>("tagIds", "The org's company tags it has, by id, in no order."),
        json::field<&Company::created_at>("createdAt"),
        json::field<&Company::updated_at>("updatedAt"));
  }
  friend bool operator==(const Company&, const Company&) = default;
};
QV_JSON(Company);

// GET /leads/{id}/companies: a lead's companies, in the order they were linked.
struct Companies {
  std::vector<Company> companies;
  static constexpr auto describe() {
    return json::record<Companies>("The companies a lead works at, in the order they were linked.",
                                   json::field<&Companies::companies>("companies"));
  }
};
QV_JSON(Companies);

// A company page to follow, as the window, the assistant or the browser extension gives it.
struct NewCompany {
  std::string page;
  std::optional<std::string> name;
  std::optional<std::string> logo_url;

  static constexpr auto describe() {
    return json::record<NewCompany>(
               "A company page as the window, the agent or the extension follows it: its page (any of them,\n"
               "in any form), and what that page showed of it.",
               json::field<&NewCompany::page>("page",
                                              "Its LinkedIn page, or any of its subpages (its people, its posts), "
                                              "in any form:\n\"linkedin.com/company/veskand\"."),
               json::field<&NewCompany::name>("name", "Its name, as the page shows it, until HarvestAPI tells.")
                   .or_default(),
               json::field<&NewCompany::logo_url>("logoUrl", "Its logo, as the page shows it.").or_default())
        .closed();
  }
  friend bool operator==(const NewCompany&, const NewCompany&) = default;
};
QV_JSON(NewCompany);

// POST /companies: the company as it stands after following, and whether it is new.
struct Followed {
  Company company;
  bool added = false;
  static constexpr auto describe() {
    return json::record<Followed>(
        "What following answered: the company, and whether it is new (`false`: followed already).",
        json::field<&Followed::company>("company"), json::field<&Followed::added>("added"));
  }
};
QV_JSON(Followed);

// Which companies a page of the list holds; the server applies it as given.
struct CompanyFilter {
  std::optional<std::string> search;
  std::optional<std::string> assignee;

  static constexpr auto describe() {
    return json::record<CompanyFilter>(
               "Which companies a page lists. In JSON: `{ \"search\": \"data platform\", \"assignee\": \"me\" }`.",
               json::field<&CompanyFilter::search>("search",
                                                   "Words each company holds in its name, tagline, industries, "
                                                   "headquarters, website or page."),
               json::field<&CompanyFilter::assignee>("assignee",
                                                     "Whose: \"me\" for the user's own, \"none\" for no one's, or a "
                                                     "member's user id (from\nlist_org_members); anyone's when left "
                                                     "out."))
        .closed();
  }
  friend bool operator==(const CompanyFilter&, const CompanyFilter&) = default;
};
QV_JSON(CompanyFilter);

// GET /companies: a page of the list, the latest followed first.
struct CompanyPage {
  std::vector<Company> companies;
  std::int64_t total = 0;
  std::optional<std::string> next;
  static constexpr auto describe() {
    return json::record<CompanyPage>(
        "A page of the org's companies, the latest added first: `total` matching across every page,\n"
        "and the company the next page starts at (`next`), null after the last.",
        json::field<&CompanyPage::companies>("companies"), json::field<&CompanyPage::total>("total"),
        json::field<&CompanyPage::next>("next"));
  }
};
QV_JSON(CompanyPage);

// GET /companies/{id}/leads: a page of a company's leads, in the order they were linked.
struct CompanyLeads {
  std::vector<leads::Lead> leads;
  std::int64_t total = 0;
  std::optional<std::string> next;
  static constexpr auto describe() {
    return json::record<CompanyLeads>(
        "A page of a company's leads, in the order they were linked: `total` across every page, and\n"
        "the lead the next page starts at (`next`), null after the last.",
        json::field<&CompanyLeads::leads>("leads"), json::field<&CompanyLeads::total>("total"),
        json::field<&CompanyLeads::next>("next"));
  }
};
QV_JSON(CompanyLeads);

// POST /companies/{id}/leads.
struct Linked {
  json::usize linked = 0;
  static constexpr auto describe() {
    return json::record<Linked>("", json::field<&Linked::linked>("linked",
                                                                 "How many leads were linked anew: one linked "
                                                                 "already, or no lead of the org's, is not."));
  }
};
QV_JSON(Linked);

// POST /companies/{id}/leads/remove.
struct Unlinked {
  json::usize unlinked = 0;
  static constexpr auto describe() {
    return json::record<Unlinked>("",
                                  json::field<&Unlinked::unlinked>("unlinked", "How many of the leads named were linked."));
  }
};
QV_JSON(Unlinked);


// One link or unlink call names at most this many leads.
inline constexpr std::size_t leads_at_a_time = 500;
// "at most 500 leads at a time: send the rest after" beyond leads_at_a_time.
Result<void> check_leads_at_a_time(std::size_t count);

// A page of companies or of a company's leads holds 1 to 100: 0 reads as 1, more as 100.
constexpr std::uint32_t page_size(std::uint32_t limit) { return limit < 1 ? 1 : limit > 100 ? 100 : limit; }

// The sentences of the companies domain.
inline constexpr std::string_view no_such_company = "no such company";
std::string not_a_company_page(std::string_view page);

}  // namespace quorvel::core::companies
