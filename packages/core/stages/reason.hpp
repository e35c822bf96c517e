#pragma once
// The counts a lead's stage rested on, as the API server answers them with the stage's reason.

#include <cstdint>

#include "core/json/record.hpp"

namespace quorvel::core::stages::reason {

struct LeadCounts {
  std::uint32_t replies = 0;
  std::uint32_t reactions = 0;
  std::uint32_t views = 0;

  static constexpr auto describe() {
    return json::record<LeadCounts>("The lead's signals toward the owner in the window, by kind.",
                                    json::field<&LeadCounts::replies>("replies", "Its replies to the owner's comments."),
                                    json::field<&LeadCounts::reactions>("reactions",
                                                                        "Its reactions to the owner's comments."),
                                    json::field<&LeadCounts::views>("views", "Its views of the owner's profile."))
        .closed();
  }
};
QV_JSON(LeadCounts);

struct OwnerCounts {
  std::uint32_t comments = 0;
  std::uint32_t reactions = 0;

  static constexpr auto describe() {
    return json::record<OwnerCounts>(
               "The owner's engagements on the lead's activities in the window, by part.",
               json::field<&OwnerCounts::comments>("comments", "Their comments, replies to the lead's comments included."),
               json::field<&OwnerCounts::reactions>("reactions", "Their reactions."))
        .closed();
  }
};
QV_JSON(OwnerCounts);

// Refuses other members, so a reason carries it as the payload of its kind, its members beside the
// reason's `rule`, and no schema defines it on its own.
struct WindowCounts {
  LeadCounts lead;
  OwnerCounts owner;
  std::int64_t since = 0;

  static constexpr auto describe() {
    return json::record<WindowCounts>(
               "What the lead and the owner did toward each other, counted within the rule's window\n"
               "(`warm.window_days`) up to when the stage was decided.",
               json::field<&WindowCounts::lead>("lead", "What the lead did toward the owner: its signals."),
               json::field<&WindowCounts::owner>("owner", "What the owner did on the lead's activities."),
               json::field<&WindowCounts::since>(
                   "since", "When the window began, in milliseconds: the rule's `window_days` before it was decided."))
        .closed();
  }
};
QV_JSON(WindowCounts);

}  // namespace quorvel::core::stages::reason
