#pragma once
// The engagements service: engagements made by hand (recorded, listed, deleted) and the schedules
// that send an activity's chosen engagement through the publishing service. Recording and deleting
// announce `engagements` then `activities`; scheduling announces `schedules` then `activities` once
// its request returned, failed or not; cancelling and retrying announce `schedules`.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/activities.hpp"
#include "core/engagements.hpp"
#include "core/review.hpp"
#include "core/schedules.hpp"
#include "runtime/asio.hpp"
#include "state/through.hpp"
#include "remote/engagements.hpp"
#include "remote/schedules.hpp"
#include "core/topics.hpp"

namespace quorvel::state {

struct Shared;

class Engagements {
 public:
  explicit Engagements(Shared& shared) : shared_(shared) {}

  // What the member marked done in the window.
  Task<core::review::ActivityCard> record(std::string activity_id, core::engagements::ByHand made);
  // What the member or Claude says was made: tidied, checked against the activity's card, sent, and
  // answered with the card read again.
  Task<core::review::ActivityCard> record_from(std::string activity_id, core::engagements::ByHand made,
                                               core::engagements::Source source);
  Task<void> remove(std::string engagement_id);

  // What the browser extension saw made by hand, named by LinkedIn's id of the post or comment: the
  // cards of the activities it changed, `engagements` then `activities` announced only for some.
  Task<std::vector<core::review::ActivityCard>> record_by_hand(core::activities::Kind kind, std::string linkedin_id,
                                                               core::engagements::ByHand made);
  // The cards of the activities the member's comments are on, by the comments' URNs as given.
  Task<std::vector<core::review::ActivityCard>> activities_for_comments(std::vector<std::string> comment_urns);

  // The page's list, 30 schedules a page; schedules_page keeps its limit within 1 to 100.
  Task<core::review::SchedulePage> schedules(std::vector<core::schedules::Status> statuses,
                                             std::optional<std::string> from);
  Task<core::review::SchedulePage> schedules_page(std::vector<core::schedules::Status> statuses,
                                                  std::optional<std::string> from, std::uint32_t limit);
  Task<core::review::ActivityCard> schedule(std::string activity_id, core::schedules::Engage engage, bool now);

 private:
  Shared& shared_;

 public:
  // The use-cases that are one call to the server, after the state they are made with.
  Through<remote::engagements::list> list{shared_};

  using Topic = core::Topic;
  Through<&remote::schedules::cancel, Announce<Topic::schedules>> cancel_schedule{shared_};
  Through<&remote::schedules::retry, Announce<Topic::schedules>> retry_schedule{shared_};
};

}  // namespace quorvel::state
