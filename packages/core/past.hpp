#pragma once
// A lead's history as the proposal writer reads it before writing: the lead's recent activities
// (their feed) and their earlier ones with what was proposed and done on each.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "core/activities.hpp"
#include "core/engagements.hpp"
#include "core/json/record.hpp"
#include "core/proposals.hpp"

namespace quorvel::core::past {

// The feed is asked for one more than is kept, so that the activity being answered can be left out.
inline constexpr std::size_t feed_asked = 41;
inline constexpr std::size_t feed_kept = 40;
inline constexpr std::size_t past_asked = 10;

// The lead's recent activities, in the server's order (newest first); the feed's paging is ignored.
struct Feed {
  std::vector<activities::Activity> activities;

  static constexpr auto describe() {
    return json::record<Feed>("A lead's recent activities, newest first.",
                              json::field<&Feed::activities>("activities"));
  }
};
QV_JSON(Feed);

// One earlier activity of the lead and what came of it.
struct Past {
  activities::Activity activity;
  std::optional<proposals::Proposal> proposal;  // none for an activity that never had one
  std::vector<engagements::Engagement> engagements;

  static constexpr auto describe() {
    return json::record<Past>(
        "An earlier activity of the lead, what was proposed for it and what was done on LinkedIn.",
        json::field<&Past::activity>("activity"), json::field<&Past::proposal>("proposal"),
        json::field<&Past::engagements>("engagements"));
  }
};
QV_JSON(Past);

struct PastList {
  std::vector<Past> past;

  static constexpr auto describe() {
    return json::record<PastList>("A lead's earlier activities, newest first.", json::field<&PastList::past>("past"));
  }
};
QV_JSON(PastList);

// The feed without the activity being answered (every time it is listed), at most feed_kept of the
// others, in their order.
std::vector<activities::Activity> trim_feed(std::vector<activities::Activity> feed, std::string_view answered);

}  // namespace quorvel::core::past
