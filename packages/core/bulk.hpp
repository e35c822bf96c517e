#pragma once
// What the bulk actions take and answer: the selections of schedules, proposals and activities, and
// the two answers, a Bulk (ids done, one by one, at most AT_ONCE a call) and a Many (a count, for
// what the server does in one statement).

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/activities.hpp"
#include "core/json/record.hpp"
#include "core/result.hpp"

namespace quorvel::core::bulk {

using json::usize;

// A Bulk action takes at most this many items a call; `remaining` counts the rest.
inline constexpr std::size_t AT_ONCE = 100;
// A one-statement action sends at most this many ids a request.
inline constexpr std::size_t ids_per_request = 1000;

// The forms of the selections. Keys a form does not use are passed over, so the forms stay open.
struct ScheduleIds {
  std::vector<std::string> ids;
  static constexpr auto describe() {
    return json::record<ScheduleIds>("These schedules, by their ids from list_schedules or review, in this order.",
                                     json::field<&ScheduleIds::ids>("scheduleIds"));
  }
};
struct AllSchedules {
  static constexpr auto describe() {
    return json::record<AllSchedules>(
        "Every one the action applies to: those waiting in the queue to cancel, those that failed\n(and are not "
        "waiting again) to retry.");
  }
};

struct Schedules : std::variant<ScheduleIds, AllSchedules> {
  using variant::variant;
  static constexpr auto describe() {
    return json::tagged<Schedules>("from",
                                   "Which of the user's schedules a bulk action takes. In JSON:\n\n```json\n"
                                   R"({ "from": "ids", "scheduleIds": ["s1", "s2"] })"
                                   "\n"
                                   R"({ "from": "all" })"
                                   "\n```",
                                   json::kind<ScheduleIds>("ids"), json::kind<AllSchedules>("all"));
  }
};
QV_JSON(Schedules);

struct ProposalIds {
  std::vector<std::string> ids;
  static constexpr auto describe() {
    return json::record<ProposalIds>("These proposals, by their ids from list_proposals or review, in this order.",
                                     json::field<&ProposalIds::ids>("proposalIds"));
  }
};
struct AllProposals {
  static constexpr auto describe() {
    return json::record<AllProposals>("Every one waiting to be written or being written.");
  }
};

struct Proposals : std::variant<ProposalIds, AllProposals> {
  using variant::variant;
  static constexpr auto describe() {
    return json::tagged<Proposals>("from",
                                   "Which of the user's proposals a bulk action takes. In JSON:\n\n```json\n"
                                   R"({ "from": "ids", "proposalIds": ["p1", "p2"] })"
                                   "\n"
                                   R"({ "from": "all" })"
                                   "\n```",
                                   json::kind<ProposalIds>("ids"), json::kind<AllProposals>("all"));
  }
};
QV_JSON(Proposals);

struct ActivityIds {
  std::vector<std::string> ids;
  static constexpr auto describe() {
    return json::record<ActivityIds>("These activities, by their ids from review or get_activity, in this order.",
                                     json::field<&ActivityIds::ids>("activityIds"));
  }
};
// The waiting shelf in the review's order; no importance takes every one.
struct Review {
  std::optional<activities::Importance> importance;
  static constexpr auto describe() {
    return json::record<Review>(
        "Those waiting for the user's review, in its order (the most important first): only those\nof one importance "
        "(\"high\", \"medium\" with those not ranked yet, or \"low\"), or all of them\nwith null.",
        json::field<&Review::importance>("importance"));
  }
};

struct Activities : std::variant<ActivityIds, Review> {
  using variant::variant;
  static constexpr auto describe() {
    return json::tagged<Activities>("from",
                                    "Which activities a bulk action takes. In JSON:\n\n```json\n"
                                    R"({ "from": "ids", "activityIds": ["a1", "a2"] })"
                                    "\n"
                                    R"({ "from": "review", "importance": "low" })"
                                    "\n"
                                    R"({ "from": "review", "importance": null })"
                                    "\n```",
                                    json::kind<ActivityIds>("ids"), json::kind<Review>("review"));
  }
};
QV_JSON(Activities);

// The ids a selection names, or none for a selection of all or of the review.
const std::vector<std::string>* named_ids(const Schedules& selection);
const std::vector<std::string>* named_ids(const Proposals& selection);
const std::vector<std::string>* named_ids(const Activities& selection);

// One item an action passed over, and why.
struct Skipped {
  std::string id;
  std::string reason;
  friend bool operator==(const Skipped&, const Skipped&) = default;
  static constexpr auto describe() {
    return json::record<Skipped>(
        "An item a bulk action passed over, and why, in words for the user: \"All of it is scheduled\nalready.\"",
        json::field<&Skipped::id>("id"), json::field<&Skipped::reason>("reason"));
  }
};
QV_JSON(Skipped);

// The answer of an action that takes at most AT_ONCE items a call, one by one.
struct Bulk {
  std::vector<std::string> done;
  std::vector<Skipped> skipped;
  usize remaining = 0;

  // One item's outcome: its id to `done`, or to `skipped` with the failure's sentence.
  template <class T>
  void record(std::string id, const Result<T>& outcome) {
    if (outcome)
      done.push_back(std::move(id));
    else
      skipped.push_back({std::move(id), outcome.error().message});
  }

  friend bool operator==(const Bulk&, const Bulk&) = default;
  static constexpr auto describe() {
    return json::record<Bulk>(
        "What a bulk action did, one item at a time: the ids it acted on, in order, those it passed\nover with why, "
        "and how many more it would have taken past its limit of a call, for another\ncall (0 when it took all).",
        json::field<&Bulk::done>("done"), json::field<&Bulk::skipped>("skipped"),
        json::field<&Bulk::remaining>("remaining"));
  }
};
QV_JSON(Bulk);

// The answer of an action the server does on many at once: a count, so that "settle all" over
// thousands still fits in a chat.
struct Many {
  usize done = 0;
  std::vector<Skipped> skipped;

  // Without named ids, every id the server reported counts. With them, each named id counts once,
  // in the order named: done when the server reported it, else skipped with the reason; ids the
  // server reported that were not named are not counted.
  static Many from_done(const std::vector<std::string>* named, const std::vector<std::string>& done,
                        std::string_view reason);

  friend bool operator==(const Many&, const Many&) = default;
  static constexpr auto describe() {
    return json::record<Many>(
        "What a bulk action over many at once did: how many it acted on and, of the ids it was\nnamed, those it "
        "passed over with why (none for a selection of all or of the review).",
        json::field<&Many::done>("done"), json::field<&Many::skipped>("skipped"));
  }
};
QV_JSON(Many);

// The server's answers to the one-statement requests; other members are passed over.
struct UpdatedIds {
  std::vector<std::string> ids;
  static constexpr auto describe() {
    return json::record<UpdatedIds>("The activities the server changed.", json::field<&UpdatedIds::ids>("ids"));
  }
};
QV_JSON(UpdatedIds);

struct CancelledIds {
  std::vector<std::string> ids;
  static constexpr auto describe() {
    return json::record<CancelledIds>("The records the server cancelled.", json::field<&CancelledIds::ids>("ids"));
  }
};
QV_JSON(CancelledIds);

// Takes at most AT_ONCE of the items listed, in order; the rest are counted in `remaining`.
template <class T>
std::vector<T> take_at_once(std::vector<T> listed, Bulk& answer) {
  if (listed.size() > AT_ONCE) {
    answer.remaining = listed.size() - AT_ONCE;
    listed.erase(listed.begin() + AT_ONCE, listed.end());
  }
  return listed;
}

}  // namespace quorvel::core::bulk
