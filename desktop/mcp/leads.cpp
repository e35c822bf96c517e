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

}  // namespace

std::string one_a_line(const std::vector<std::string>& entries) {
  std::string text;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) text += '\n';
    text += entries[i];
  }
  return text;
}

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

Task<Written<core::review::CardPage>> list_lead_activities(Server& server, LeadActivitiesArgs args) {
  auto reading = server.state()->profiles->lead_activities(std::move(args.lead_id), std::move(args.cursor),
                                                           page_limit(args.limit));
  QV_CO_TRY(auto page, co_await std::move(reading));
  co_return fit_cards(std::move(page));
}

Task<Added> add_leads(Server& server, AddLeadsArgs args) {
  auto adding = leads_of(server).add_with(one_a_line(args.profiles), std::move(args.details));
  QV_CO_TRY(auto added, co_await std::move(adding));
  if (added.leads.empty() && !added.blocked.empty()) co_return quorvel::core::fail(all_blocked(added.blocked));
  co_return added;
}

}  // namespace quorvel::mcp::leads
