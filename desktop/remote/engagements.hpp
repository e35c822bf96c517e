#pragma once
// An activity's engagements, under "/v1/orgs/" and the scope's organisation: recording one made by
// hand, listing them, deleting one recorded by mistake; and what was made by hand as LinkedIn names it.

#include <string>
#include <variant>
#include <vector>

#include "core/activities.hpp"
#include "core/engagements.hpp"
#include "core/review.hpp"
#include "remote/endpoint.hpp"
#include "remote/review.hpp"

namespace quorvel::remote::engagements {

// POST "/activities/" + id + "/engagements" with {"made": ..., "source": ...}; the answer is any JSON
// value, dropped, and a conflict (recorded already) is handed back apart.
Task<std::variant<std::monostate, Conflict>> record(const cloud::Scope& scope, const std::string& activity_id,
                                                    const core::engagements::ByHand& made,
                                                    core::engagements::Source source);

// GET "/activities/" + id + "/engagements", in the server's order.
inline constexpr Get<Listed<&core::review::Engagements::engagements>, "/activities/{}/engagements"> list;

// DELETE "/engagements/" + id: false when the server has no such engagement.
inline constexpr Remove<"/engagements/{}"> remove;

// POST "/engaged" with {"kind", "linkedinId", "made"}: what was made by hand on the lead activities
// LinkedIn's id names, by id.
Task<review::NamedActivities> by_hand(const cloud::Scope& scope, core::activities::Kind kind,
                                     const std::string& linkedin_id, const core::engagements::ByHand& made);

// POST "/engaged/comments" with {"commentUrns"} as given: the activities the member's comments are
// on, by id.
inline constexpr Post<review::NamedActivities, "/engaged/comments", Keys<Key<"commentUrns", std::vector<std::string>>>>
    commented_on;

}  // namespace quorvel::remote::engagements
