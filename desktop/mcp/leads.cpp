#include "mcp/leads.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/limits.hpp"
#include "mcp/review.hpp"
#include "mcp/router.hpp"
#include "state/leads.hpp"
#include "state/profiles.hpp"

namespace quorvel::mcp::leads {

QV_JSON_DEFINE(LeadActivitiesArgs)
QV_JSON_DEFINE(FindLeadArgs)
QV_JSON_DEFINE(Found)
QV_JSON_DEFINE(RemoveLeadArgs)
QV_JSON_DEFINE(RemoveLeadsArgs)
QV_JSON_DEFINE(ArchivedLeadsArgs)
QV_JSON_DEFINE(BlocklistView)
QV_JSON_DEFINE(RemovedCount)
QV_JSON_DEFINE(ArchivedCount)
QV_JSON_DEFINE(UnarchivedCount)
QV_JSON_DEFINE(AddLeadsArgs)
QV_JSON_DEFINE(BlockArgs)
QV_JSON_DEFINE(AssignLeadsArgs)
QV_JSON_DEFINE(AssignedCount)

namespace {

state::Leads& leads_of(Server& server) { return *server.state()->leads; }

// The entries as one pasted text, one a line; the service splits it again.
std::string one_a_line(const std::vector<std::string>& entries) {
  std::string text;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) text += '\n';
    text += entries[i];
  }
  return text;
}

}  // namespace

std::string all_blocked(const std::vector<std::string>& blocked) {
  std::string names;
  for (const auto& profile : blocked) {
    if (!names.empty()) names += ", ";
    names += profile;
  }
  return names +
         " is on your blocklist, so it was not added: remove it from the blocklist first (the Chrome extension's "
         "settings)";
}

Task<InPlace<core::search::Page, core::search::PageView>> list_leads(Server& server, core::search::Query query) {
  if (auto kept = leads_of(server).list_kept(query)) {
    QV_CO_TRY(auto listed, std::move(*kept));
    co_return InPlace<core::search::Page, core::search::PageView>{std::move(listed.page), std::move(listed.snapshot)};
  }
  auto listing = leads_of(server).list_in_place(std::move(query));
  QV_CO_TRY(auto listed, co_await std::move(listing));
  co_return InPlace<core::search::Page, core::search::PageView>{std::move(listed.page), std::move(listed.snapshot)};
}

bool lists_kept_page(Server& server, const json::Value& arguments) {
  auto query = json::read_arguments<core::search::Query>(&arguments);
  return query && leads_of(server).list_kept(*query).has_value();
}

Task<core::search::Counts> count_leads(Server& server, core::search::Query query) {
  return leads_of(server).count(std::move(query));
}

Task<core::profile::Profile> get_lead_profile(Server& server, LeadArgs args) {
  return server.state()->profiles->lead_profile(std::move(args.lead_id));
}

Task<Written<core::review::CardPage>> list_lead_activities(Server& server, LeadActivitiesArgs args) {
  auto reading = server.state()->profiles->lead_activities(std::move(args.lead_id), std::move(args.cursor),
                                                           page_limit(args.limit));
  QV_CO_TRY(auto page, co_await std::move(reading));
  co_return fit_cards(std::move(page));
}

Task<Found> find_lead(Server& server, FindLeadArgs args) {
  auto finding = leads_of(server).find(std::move(args.profile));
  QV_CO_TRY(auto lead, co_await std::move(finding));
  co_return Found{std::move(lead)};
}

Task<Added> add_leads(Server& server, AddLeadsArgs args) {
  auto adding = leads_of(server).add_with(one_a_line(args.profiles), std::move(args.details));
  QV_CO_TRY(auto added, co_await std::move(adding));
  if (added.leads.empty() && !added.blocked.empty()) co_return quorvel::core::fail(all_blocked(added.blocked));
  co_return added;
}

Task<BlocklistView> list_blocklist(Server& server) {
  auto reading = leads_of(server).blocklist();
  QV_CO_TRY(auto blocked, co_await std::move(reading));
  co_return BlocklistView{std::move(blocked)};
}

Task<BlockedAdded> block_profiles(Server& server, BlockArgs args) {
  return leads_of(server).block(one_a_line(args.profiles));
}

Task<Removed> unblock_profile(Server& server, FindLeadArgs args) {
  auto unblocking = leads_of(server).unblock(std::move(args.profile));
  QV_CO_TRY(auto removed, co_await std::move(unblocking));
  co_return Removed{removed};
}

Task<Removed> remove_lead(Server& server, RemoveLeadArgs args) {
  std::vector<std::string> one;
  one.push_back(std::move(args.lead));
  auto removing = leads_of(server).remove(std::move(one));
  QV_CO_TRY(auto count, co_await std::move(removing));
  co_return Removed{count == 1};
}

Task<RemovedCount> remove_leads(Server& server, RemoveLeadsArgs args) {
  auto removing = leads_of(server).remove(std::move(args.leads));
  QV_CO_TRY(auto count, co_await std::move(removing));
  co_return RemovedCount{count};
}

Task<ArchivedCount> archive_leads(Server& server, RemoveLeadsArgs args) {
  auto archiving = leads_of(server).archive(std::move(args.leads));
  QV_CO_TRY(auto count, co_await std::move(archiving));
  co_return ArchivedCount{count};
}

Task<UnarchivedCount> unarchive_leads(Server& server, RemoveLeadsArgs args) {
  auto unarchiving = leads_of(server).unarchive(std::move(args.leads));
  QV_CO_TRY(auto count, co_await std::move(unarchiving));
  co_return UnarchivedCount{count};
}

Task<core::search::Page> list_archived_leads(Server& server, ArchivedLeadsArgs args) {
  return leads_of(server).archived_page(std::move(args.search), std::move(args.cursor), page_limit(args.limit));
}

Task<AssignedCount> assign_leads(Server& server, AssignLeadsArgs args) {
  auto assigning = leads_of(server).assign(std::move(args.leads), std::move(args.owner));
  QV_CO_TRY(auto count, co_await std::move(assigning));
  co_return AssignedCount{count};
}

}  // namespace quorvel::mcp::leads
