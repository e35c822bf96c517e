#pragma once
// The companies service: the companies the organisation follows, their leads, their assignee, and
// following one from its LinkedIn page. Everything lives on the server and nothing is cached here;
// a write that changes which leads work where ends with Shared::leads_changed, then `companies`.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/companies.hpp"
#include "core/json/record.hpp"
#include "runtime/asio.hpp"
#include "state/through.hpp"
#include "remote/companies.hpp"

namespace quorvel::state {

struct Shared;

class Companies {
 public:
  using Company = core::companies::Company;

  explicit Companies(Shared& shared) : shared_(shared) {}

  // A page of the list, the latest followed first; the command's page holds 50.
  Task<core::companies::CompanyPage> list(core::companies::CompanyFilter filter, std::optional<std::string> from);
  // The page size is kept within 1 to 100.
  Task<core::companies::CompanyPage> list_page(core::companies::CompanyFilter filter,
                                               std::optional<std::string> from, std::uint32_t limit);
  // The page is brought to its canonical form before anything is sent; `companies` is announced
  // whether the company is new or not.
  Task<core::companies::Followed> follow(core::companies::NewCompany company);
  // False when the server had no such company, which announces nothing.
  Task<bool> remove(std::string id);
  // No member gives the company to no one.
  Task<Company> assign(std::string id, std::optional<std::string> assignee_id);
  // At most 500 leads, each its id or its LinkedIn profile as given; answer the server's count.
  Task<std::uint64_t> link_leads(std::string id, std::vector<std::string> leads);
  Task<std::uint64_t> unlink_leads(std::string id, std::vector<std::string> leads);
  // A page of the company's leads in the order they were linked; the command's page holds 50.
  Task<core::companies::CompanyLeads> company_leads(std::string id, std::optional<std::string> from);
  // The page size is kept within 1 to 100.
  Task<core::companies::CompanyLeads> company_leads_page(std::string id, std::optional<std::string> from,
                                                         std::uint32_t limit);

  // Defined with the look-up: the company looked up on HarvestAPI now, its details stored on the
  // server, and the same look-up started in the background for a newly followed company, its
  // failure written to the event log.
  Task<Company> look_up(std::string id);
  // A company whose background look-up runs already in this application gets no second one.
  void look_up_in_background(std::string id);

 private:
  // The companies whose background look-up runs now.
  struct Running;

  Shared& shared_;
  const std::shared_ptr<Running> running_ = running_look_ups();

  static std::shared_ptr<Running> running_look_ups();

 public:
  // The use-cases that are one call to the server, after the state they are made with.
  // "no such company" when the server has none of that id.
  Through<remote::companies::company, Found<core::companies::no_such_company>> company{shared_};
  // The lead's companies, in the order they were linked.
  Through<remote::companies::of_lead> lead_companies{shared_};
  // The item of the company's last look-up as the server keeps it, null before its first.
  Through<remote::companies::item, Found<core::companies::no_such_company>> item{shared_};
};

}  // namespace quorvel::state
