#pragma once
// The lists of review cards that are not paged: the activities the member's comments are on, and
// those an engagement or a response recorded from LinkedIn changed.

#include <vector>

#include "core/json/record.hpp"
#include "core/review.hpp"

namespace quorvel::core::review {

struct Review {
  std::vector<ActivityCard> activities;

  bool operator==(const Review&) const = default;
  static constexpr auto describe() {
    return json::record<Review>(
        "Activities as the review shows them: those waiting for the user's review, as review\n"
        "returns them, or those the user's comments are on, as activities_for_comments does.",
        json::field<&Review::activities>("activities"));
  }
};
QV_JSON(Review);

struct Recorded {
  std::vector<ActivityCard> activities;

  bool operator==(const Recorded&) const = default;
  static constexpr auto describe() {
    return json::record<Recorded>(
        "The activities record_by_hand_on_activity or record_response changed, as the review shows\nthem.",
        json::field<&Recorded::activities>("activities"));
  }
};
QV_JSON(Recorded);

}  // namespace quorvel::core::review
