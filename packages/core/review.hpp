#pragma once
// The review of the leads' activities: the card that shows one activity with what came of it, the
// server's answers that carry cards, the pages of the review's shelves, of the schedules and of the
// feed, and the feed's counts by importance.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/activities.hpp"
#include "core/engagements.hpp"
#include "core/json/record.hpp"
#include "core/proposals.hpp"
#include "core/responses.hpp"
#include "core/schedules.hpp"

namespace quorvel::core::review {

// The words go to the server as the query's "shelf".
enum class Shelf : std::uint8_t { waiting, snoozed, archived };
constexpr auto describe(Shelf) {
  using enum Shelf;
  return json::enumeration<Shelf>("", json::word(waiting, "waiting"), json::word(snoozed, "snoozed"),
                                  json::word(archived, "archived"));
}
QV_JSON(Shelf);

struct ActivityCard {
  activities::Activity activity;
  std::optional<proposals::Proposal> proposal;
  std::vector<schedules::Schedule> schedules;
  std::vector<engagements::Engagement> engagements;
  std::vector<responses::Response> responses;

  bool operator==(const ActivityCard&) const = default;
  static constexpr auto describe() {
    return json::record<ActivityCard>(
        "A lead's activity as the user reviews it: the post or comment, what Claude proposed for it\n"
        "(`None` while it has none), what is scheduled for it, the earliest made first, what was\n"
        "done on LinkedIn, the earliest first, and what people did in answer to the user's comments\n"
        "among it, the earliest first.",
        json::field<&ActivityCard::activity>("activity"), json::field<&ActivityCard::proposal>("proposal"),
        json::field<&ActivityCard::schedules>("schedules"), json::field<&ActivityCard::engagements>("engagements"),
        json::field<&ActivityCard::responses>("responses"));
  }
};
QV_JSON(ActivityCard);

// The server's answer to an action on one activity: the card with the activity's members at its top
// level. Read from it, and only there, a media kind may also be an object whose one member holds an
// empty object ({"job": {}}), the form that answer's writer gives a word.
struct Acted {
  activities::Activity activity;
  std::optional<proposals::Proposal> proposal;
  std::vector<schedules::Schedule> schedules;
  std::vector<engagements::Engagement> engagements;
  std::vector<responses::Response> responses;

  ActivityCard card() &&;

  static constexpr auto describe() {
    return json::record<Acted>("", json::field<&Acted::activity>("activity").flatten(),
                               json::field<&Acted::proposal>("proposal"), json::field<&Acted::schedules>("schedules"),
                               json::field<&Acted::engagements>("engagements"),
                               json::field<&Acted::responses>("responses"));
  }
};
QV_JSON(Acted);

// The server's answer to the look-up of cards by activity ids.
struct Cards {
  std::vector<ActivityCard> cards;

  static constexpr auto describe() { return json::record<Cards>("", json::field<&Cards::cards>("cards")); }
};
QV_JSON(Cards);

// The server's answer to a write that touched lead activities: those it changed or found, in its
// order. Members beside `activities` are passed over.
struct Activities {
  std::vector<activities::Activity> activities;

  static constexpr auto describe() {
    return json::record<Activities>("", json::field<&Activities::activities>("activities"));
  }
};
QV_JSON(Activities);

// The server's page of one shelf.
struct ReviewCards {
  std::vector<ActivityCard> cards;
  std::optional<std::string> next;

  static constexpr auto describe() {
    return json::record<ReviewCards>("", json::field<&ReviewCards::cards>("cards"),
                                     json::field<&ReviewCards::next>("next"));
  }
};
QV_JSON(ReviewCards);

// A page of cards as the review shows them; next is the id of the activity the next page starts at.
struct CardPage {
  std::vector<ActivityCard> activities;
  std::optional<std::string> next;

  bool operator==(const CardPage&) const = default;
  static constexpr auto describe() {
    return json::record<CardPage>("", json::field<&CardPage::activities>("activities"),
                                  json::field<&CardPage::next>("next"));
  }
};
QV_JSON(CardPage);

// The server's answer to the list of an activity's engagements.
struct Engagements {
  std::vector<engagements::Engagement> engagements;

  static constexpr auto describe() {
    return json::record<Engagements>("", json::field<&Engagements::engagements>("engagements"));
  }
};
QV_JSON(Engagements);

// A schedule with the activity it engages with; none only when that activity was deleted.
struct ScheduleCard {
  schedules::Schedule schedule;
  std::optional<activities::Activity> activity;

  bool operator==(const ScheduleCard&) const = default;
  static constexpr auto describe() {
    return json::record<ScheduleCard>("", json::field<&ScheduleCard::schedule>("schedule"),
                                      json::field<&ScheduleCard::activity>("activity"));
  }
};
QV_JSON(ScheduleCard);

struct SchedulePage {
  std::vector<ScheduleCard> schedules;
  std::optional<std::string> next;

  bool operator==(const SchedulePage&) const = default;
  static constexpr auto describe() {
    return json::record<SchedulePage>("", json::field<&SchedulePage::schedules>("schedules"),
                                      json::field<&SchedulePage::next>("next"));
  }
};
QV_JSON(SchedulePage);

// The server's page of schedules: the activities they engage with come beside them, not in them.
struct ServerSchedulePage {
  std::vector<schedules::Schedule> schedules;
  std::vector<activities::Activity> activities;
  std::optional<std::string> next;

  static constexpr auto describe() {
    return json::record<ServerSchedulePage>("", json::field<&ServerSchedulePage::schedules>("schedules"),
                                            json::field<&ServerSchedulePage::activities>("activities"),
                                            json::field<&ServerSchedulePage::next>("next"));
  }
};
QV_JSON(ServerSchedulePage);

// A proposal with the activity it answers; none only when that activity cannot be found.
struct ProposalCard {
  proposals::Proposal proposal;
  std::optional<activities::Activity> activity;

  bool operator==(const ProposalCard&) const = default;
  static constexpr auto describe() {
    return json::record<ProposalCard>("", json::field<&ProposalCard::proposal>("proposal"),
                                      json::field<&ProposalCard::activity>("activity"));
  }
};
QV_JSON(ProposalCard);

// A page of proposals in the server's order; next is the id the next page starts at.
struct ProposalPage {
  std::vector<ProposalCard> proposals;
  std::optional<std::string> next;

  bool operator==(const ProposalPage&) const = default;
  static constexpr auto describe() {
    return json::record<ProposalPage>("", json::field<&ProposalPage::proposals>("proposals"),
                                      json::field<&ProposalPage::next>("next"));
  }
};
QV_JSON(ProposalPage);

// The server's page of proposals: the activities they answer come beside them, not in them.
struct ServerProposalPage {
  std::vector<proposals::Proposal> proposals;
  std::vector<activities::Activity> activities;
  std::optional<std::string> next;

  static constexpr auto describe() {
    return json::record<ServerProposalPage>("", json::field<&ServerProposalPage::proposals>("proposals"),
                                            json::field<&ServerProposalPage::activities>("activities"),
                                            json::field<&ServerProposalPage::next>("next"))
        .named("ProposalPage");
  }
};
QV_JSON(ServerProposalPage);

// The filter of one feed page; what is left out narrows nothing.
struct FeedQuery {
  std::optional<activities::Kind> kind;
  std::vector<std::string> lead_ids;
  std::optional<activities::Importance> importance;
  std::optional<std::string> from;

  bool operator==(const FeedQuery&) const = default;
  static constexpr auto describe() {
    return json::record<FeedQuery>("", json::field<&FeedQuery::kind>("kind"),
                                   json::field<&FeedQuery::lead_ids>("leadIds").or_default(),
                                   json::field<&FeedQuery::importance>("importance"),
                                   json::field<&FeedQuery::from>("from"))
        .closed();
  }
};
QV_JSON(FeedQuery);

struct FeedPage {
  std::vector<activities::Activity> activities;
  std::optional<std::string> next;

  bool operator==(const FeedPage&) const = default;
  static constexpr auto describe() {
    return json::record<FeedPage>("", json::field<&FeedPage::activities>("activities"),
                                  json::field<&FeedPage::next>("next"));
  }
};
QV_JSON(FeedPage);

// Activities not ranked count as medium.
struct ImportanceCounts {
  std::int64_t high = 0;
  std::int64_t medium = 0;
  std::int64_t low = 0;

  bool operator==(const ImportanceCounts&) const = default;
  static constexpr auto describe() {
    return json::record<ImportanceCounts>("", json::field<&ImportanceCounts::high>("high"),
                                          json::field<&ImportanceCounts::medium>("medium"),
                                          json::field<&ImportanceCounts::low>("low"));
  }
};
QV_JSON(ImportanceCounts);

// The server's answer to a count of proposals or schedules.
struct Count {
  std::int64_t count = 0;

  static constexpr auto describe() { return json::record<Count>("", json::field<&Count::count>("count")); }
};
QV_JSON(Count);

// The review's three shelves counted: the waiting shelf by importance and in all, and the other two
// in all. An activity stands on one shelf, so the three groups never overlap.
struct ToReview {
  std::int64_t total = 0;
  ImportanceCounts by_importance;
  std::int64_t snoozed = 0;
  std::int64_t archived = 0;

  bool operator==(const ToReview&) const = default;
  static constexpr auto describe() {
    return json::record<ToReview>(
        "How many activities wait for the user's review: `total`, the Activity tab's count and To review's "
        "pill's, and `by_importance`, the counts of its sub-tabs, the unranked ones with medium, which add up "
        "to it; `snoozed`, those the user snoozed out of it until later, the Snoozed sub-tab's count; and "
        "`archived`, those they archived, the Archived sub-tab's; each in none of the others: "
        R"(`{ "total": 8, "byImportance": { "high": 2, "medium": 5, "low": 1 }, "snoozed": 3,    "archived": 4 }`.)",
        json::field<&ToReview::total>("total"), json::field<&ToReview::by_importance>("byImportance"),
        json::field<&ToReview::snoozed>("snoozed"), json::field<&ToReview::archived>("archived"));
  }
};
QV_JSON(ToReview);

}  // namespace quorvel::core::review
