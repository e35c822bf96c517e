#pragma once
// The lead tools' records: one lead's activities, a profile looked up on the list, the blocklist,
// and the records of removing, archiving, adding, blocking and assigning leads. The lead list's
// own records (the query, its page and counts, a lead, a profile) are the page's (core/search,
// core/leads, core/profile).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"
#include "core/lead_changes.hpp"
#include "core/leads.hpp"
#include "core/profile.hpp"
#include "core/review.hpp"
#include "core/search.hpp"
#include "mcp/answers.hpp"
#include "mcp/records.hpp"
#include "mcp/tool.hpp"
#include "runtime/asio.hpp"

namespace quorvel::mcp {
class Server;
}

namespace quorvel::mcp::leads {

namespace json = quorvel::core::json;
using quorvel::core::leads::Blocked;
using quorvel::core::leads::BlockedAdded;
using quorvel::core::leads::Lead;
using quorvel::core::leads::Seen;
using Added = quorvel::core::leads::LeadsAdded;

inline constexpr std::string_view by_id_or_url = "The leads, each by id or by LinkedIn profile URL in any form.";

struct LeadActivitiesArgs {
  std::string lead_id;
  std::optional<std::string> cursor;
  std::optional<std::uint32_t> limit;
  static constexpr auto describe() {
    return json::record<LeadActivitiesArgs>(
               "", json::field<&LeadActivitiesArgs::lead_id>("leadId", "The lead's id, from list_leads."),
               json::field<&LeadActivitiesArgs::cursor>(
                   "cursor", "Where the page starts: the `next` of the previous page. The first page when left out."),
               json::field<&LeadActivitiesArgs::limit>("limit", "How many to return, at most 100. 50 when left out."))
        .closed();
  }
};
QV_JSON(LeadActivitiesArgs);

struct FindLeadArgs {
  std::string profile;
  static constexpr auto describe() {
    return json::record<FindLeadArgs>("", json::field<&FindLeadArgs::profile>(
                                              "profile", "A LinkedIn profile URL, in any form."))
        .closed();
  }
};
QV_JSON(FindLeadArgs);

struct Found {
  std::optional<Lead> lead;
  static constexpr auto describe() {
    return json::record<Found>("", json::field<&Found::lead>("lead", "Null when the profile is not on the list."));
  }
};
QV_JSON(Found);

struct RemoveLeadArgs {
  std::string lead;
  static constexpr auto describe() {
    return json::record<RemoveLeadArgs>(
               "", json::field<&RemoveLeadArgs::lead>("lead", "The lead's id, or their LinkedIn profile URL in any form."))
        .closed();
  }
};
QV_JSON(RemoveLeadArgs);

struct RemoveLeadsArgs {
  std::vector<std::string> leads;
  static constexpr auto describe() {
    return json::record<RemoveLeadsArgs>("", json::field<&RemoveLeadsArgs::leads>("leads", by_id_or_url)).closed();
  }
};
QV_JSON(RemoveLeadsArgs);

struct ArchivedLeadsArgs {
  std::optional<std::string> search;
  std::optional<std::string> cursor;
  std::optional<std::uint32_t> limit;
  static constexpr auto describe() {
    return json::record<ArchivedLeadsArgs>(
               "Which page of the archived leads to return, and which of them.",
               json::field<&ArchivedLeadsArgs::search>(
                   "search",
                   R"(Keeps the leads holding every word in their name, headline, location or profile URL, whatever the case: "recruiter cairo". Every archived lead when left out.)"),
               json::field<&ArchivedLeadsArgs::cursor>(
                   "cursor", "Where the page starts: the `next` of the previous page. The first page when left out."),
               json::field<&ArchivedLeadsArgs::limit>("limit", "How many to return, at most 100. 50 when left out."))
        .closed();
  }
};
QV_JSON(ArchivedLeadsArgs);

struct BlocklistView {
  std::vector<Blocked> blocked;
  static constexpr auto describe() {
    return json::record<BlocklistView>("", json::field<&BlocklistView::blocked>("blocked"));
  }
};
QV_JSON(BlocklistView);

struct RemovedCount {
  json::usize removed = 0;
  static constexpr auto describe() {
    return json::record<RemovedCount>(
        "", json::field<&RemovedCount::removed>(
                "removed", "How many leads were removed; names matching no lead on the list count for nothing."));
  }
};
QV_JSON(RemovedCount);

struct ArchivedCount {
  json::usize archived = 0;
  static constexpr auto describe() {
    return json::record<ArchivedCount>(
        "", json::field<&ArchivedCount::archived>("archived",
                                                  "How many leads were archived; one archived already, or matching no "
                                                  "lead on the list, counts for nothing."));
  }
};
QV_JSON(ArchivedCount);

struct UnarchivedCount {
  json::usize unarchived = 0;
  static constexpr auto describe() {
    return json::record<UnarchivedCount>(
        "", json::field<&UnarchivedCount::unarchived>(
                "unarchived", "How many leads came back on the list; one not archived counts for nothing."));
  }
};
QV_JSON(UnarchivedCount);

struct AddLeadsArgs {
  std::vector<std::string> profiles;
  std::vector<Seen> details;
  static constexpr auto describe() {
    return json::record<AddLeadsArgs>(
               "",
               json::field<&AddLeadsArgs::profiles>(
                   "profiles",
                   R"(LinkedIn profile URLs, in any form (with or without https://, a country subdomain, tracking parameters, a trailing slash): "linkedin.com/in/jane-doe".)"),
               json::field<&AddLeadsArgs::details>(
                   "details",
                   "What is already known about some of these profiles, e.g. from the page they are added from: their "
                   "name, headline, location and picture. Optional; fills only what the app does not know yet.")
                   .or_default())
        .closed();
  }
};
QV_JSON(AddLeadsArgs);

struct BlockArgs {
  std::vector<std::string> profiles;
  static constexpr auto describe() {
    return json::record<BlockArgs>("", json::field<&BlockArgs::profiles>(
                                           "profiles", R"(LinkedIn profile URLs, in any form: "linkedin.com/in/jane-doe".)"))
        .closed();
  }
};
QV_JSON(BlockArgs);

struct AssignLeadsArgs {
  std::vector<std::string> leads;
  std::string owner;
  static constexpr auto describe() {
    return json::record<AssignLeadsArgs>(
               "", json::field<&AssignLeadsArgs::leads>("leads", by_id_or_url),
               json::field<&AssignLeadsArgs::owner>("owner", "The member they go to, by user id (list_org_members)."))
        .closed();
  }
};
QV_JSON(AssignLeadsArgs);

struct AssignedCount {
  json::usize assigned = 0;
  static constexpr auto describe() {
    return json::record<AssignedCount>(
        "", json::field<&AssignedCount::assigned>("assigned",
                                                  "How many leads changed hands; one the member owned already, or "
                                                  "matching no lead on the list, counts for nothing."));
  }
};
QV_JSON(AssignedCount);

// The entries as one pasted text, one a line; the service splits it again.
std::string one_a_line(const std::vector<std::string>& entries);

// The sentence of a call that added nothing because every profile in it is blocked.
std::string all_blocked(const std::vector<std::string>& blocked);

// The bodies of the lead tools, over the leads and profiles services.
// A page written from the snapshot's own leads.
Task<InPlace<core::search::Page, core::search::PageView>> list_leads(Server& server, core::search::Query query);
// Whether list_leads answers these arguments from memory: a page of a list the fresh snapshot keeps,
// as the pages after a walk's first are.
bool lists_kept_page(Server& server, const json::Value& arguments);
// A page of the lead's cards, cut to the answer budget (fit_cards).
Task<Written<core::review::CardPage>> list_lead_activities(Server& server, LeadActivitiesArgs args);
// Fails with all_blocked when the server added or found no lead and blocked at least one profile.
Task<Added> add_leads(Server& server, AddLeadsArgs args);

}  // namespace quorvel::mcp::leads
