#pragma once
// The argument and answer records that tools of several groups share: one activity, one lead, one
// proposal, a page by cursor, and the review's cards. Each is declared once, so every tool that
// takes or answers it lists the same schema.

#include <cstdint>
#include <optional>
#include <string>

#include "core/json/record.hpp"
#include "core/review.hpp"

namespace quorvel::mcp {

namespace json = quorvel::core::json;

using quorvel::core::review::ActivityCard;
using quorvel::core::review::CardPage;
using quorvel::core::review::ImportanceCounts;

inline constexpr std::string_view next_of_previous =
    "Where the page starts: the `next` of the previous page. The first page when left out.";
inline constexpr std::string_view at_most_100 = "How many to return, at most 100. 50 when left out.";

struct ActivityItemArgs {
  std::string activity_id;
  static constexpr auto describe() {
    return json::record<ActivityItemArgs>(
               "", json::field<&ActivityItemArgs::activity_id>("activityId", "The activity's id, from get_activity."))
        .closed();
  }
};
QV_JSON(ActivityItemArgs);

struct CursorArgs {
  std::optional<std::string> cursor;
  std::optional<std::uint32_t> limit;
  static constexpr auto describe() {
    return json::record<CursorArgs>("Which page of a list paged by cursor to return.",
                                    json::field<&CursorArgs::cursor>("cursor", next_of_previous),
                                    json::field<&CursorArgs::limit>("limit", at_most_100))
        .closed();
  }
};
QV_JSON(CursorArgs);

// The company tools took it first; its description names both tools that give a lead's id.
struct LeadArgs {
  std::string lead_id;
  static constexpr auto describe() {
    return json::record<LeadArgs>("", json::field<&LeadArgs::lead_id>("leadId", "The lead's id, from list_leads or find_lead."))
        .closed();
  }
};
QV_JSON(LeadArgs);

struct ProposalArgs {
  std::string proposal_id;
  static constexpr auto describe() {
    return json::record<ProposalArgs>(
               "", json::field<&ProposalArgs::proposal_id>("proposalId", "The proposal's id, from list_proposals."))
        .closed();
  }
};
QV_JSON(ProposalArgs);

}  // namespace quorvel::mcp
