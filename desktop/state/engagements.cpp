/*
 * Records, removes and schedules engagements through the server and answers with activity cards or
 * schedule pages. A call takes a scope from the shared state before its first request and passes
 * it to the remote functions it awaits. QV_CO_TRY ends a call at its first failure, so what
 * follows, announcements included, runs only after success; schedule() alone announces before it
 * looks at its result. Calls that change one activity read its card again after the announcement,
 * so the caller gets the server's state and not a local guess.
 */
#include "state/engagements.hpp"

#include <algorithm>
#include <variant>

#include "transport/cloud.hpp"
#include "remote/engagements.hpp"
#include "remote/review.hpp"
#include "remote/schedules.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace records = quorvel::core::review;
namespace engagements = quorvel::core::engagements;
namespace schedules = quorvel::core::schedules;
using quorvel::core::fail;
using quorvel::core::Topic;

namespace {

constexpr std::string_view comment_only =
    "a lead's comment only gets a reply: it cannot be reacted to or reposted";
constexpr std::string_view no_such_engagement = "no such engagement";
constexpr std::string_view not_engageable = "only a lead's post or comment can be engaged with";

// What a conflict means for each part: it is there already.
std::string recorded_already(const engagements::ByHand& made) {
  // ByHand derives from its variant, and the cast hands std::visit that base. The last branch
  // takes every part not named above it, so a new kind of part would get the comment's sentence
  // until it has a branch of its own.
  return std::visit(
      []<class Part>(const Part&) -> std::string {
        if constexpr (std::is_same_v<Part, engagements::by_hand::Reacted>) return "this reaction is recorded already";
        else if constexpr (std::is_same_v<Part, engagements::by_hand::Unreacted>) return "there is no reaction to take back";
        else if constexpr (std::is_same_v<Part, engagements::by_hand::Reposted>) return "this post is reposted already";
        else return "this comment is recorded already";
      },
      static_cast<const engagements::ByHand::variant&>(made));
}

bool is_comment(const engagements::ByHand& made) {
  return std::holds_alternative<engagements::by_hand::Commented>(static_cast<const engagements::ByHand::variant&>(made));
}

// What the page asks for at a time.
constexpr std::uint32_t schedule_page = 30;

// Each schedule with a copy of the first activity whose proposal is the schedule's; none when the
// page carries no such activity (it was deleted).
records::SchedulePage schedule_cards(records::ServerSchedulePage page) {
  // Keeps the order of the schedules and searches the activities once for each. With schedules for
  // proposals p1 and p2 and one activity for p2, the first card has no activity and the second has
  // a copy.
  records::SchedulePage out;
  out.schedules.reserve(page.schedules.size());
  for (auto& schedule : page.schedules) {
    // An activity without a proposal never matches. The search reads the schedule's proposal id,
    // so it has to come before the schedule is moved out below.
    auto activity = std::ranges::find_if(page.activities, [&](const core::activities::Activity& a) {
      return a.proposal_id && *a.proposal_id == schedule.proposal_id;
    });
    // The schedule is moved but the activity is copied: a later schedule may have the same
    // proposal and must still find it in the page.
    out.schedules.push_back({std::move(schedule), activity == page.activities.end()
                                                      ? std::nullopt
                                                      : std::optional<core::activities::Activity>(*activity)});
  }
  out.next = std::move(page.next);
  return out;
}

}  // namespace

Task<records::ActivityCard> Engagements::record(std::string activity_id, engagements::ByHand made) {
  return record_from(std::move(activity_id), std::move(made), engagements::Source::manual);
}

Task<records::ActivityCard> Engagements::record_from(std::string activity_id, engagements::ByHand made,
                                                     engagements::Source source) {
  // Checked before the session is taken: an empty comment sends nothing, signed in or not.
  QV_CO_TRY(auto tidied, made.tidy());
  QV_CO_TRY(auto scope, shared_.scope());
  // The card is read first because only the activity's kind tells whether a reaction or repost is
  // allowed; a refusal here sends no change.
  QV_CO_TRY(auto before, co_await remote::review::card(scope, activity_id));
  if (before.activity.kind == core::activities::Kind::comment && !is_comment(tidied))
    co_return fail(std::string(comment_only));
  QV_CO_TRY(auto recorded, co_await remote::engagements::record(scope, activity_id, tidied, source));
  // A conflict arrives as a successful result holding another alternative, so QV_CO_TRY lets it
  // through and it needs its own check. It leaves before the announcement, as nothing new was
  // recorded.
  if (std::holds_alternative<remote::Conflict>(recorded)) co_return fail(recorded_already(tidied));
  shared_.announce({Topic::engagements, Topic::activities});
  // If this read fails the caller sees a failure, although the engagement is recorded and already
  // announced.
  co_return co_await remote::review::card(scope, activity_id);
}

Task<void> Engagements::remove(std::string engagement_id) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(bool removed, co_await remote::engagements::remove(scope, engagement_id));
  // False means the server answered but removed nothing; that becomes a failure and announces
  // nothing.
  if (!removed) co_return fail(std::string(no_such_engagement));
  shared_.announce({Topic::engagements, Topic::activities});
  co_return quorvel::core::Result<void>();
}

Task<std::vector<records::ActivityCard>> Engagements::record_by_hand(core::activities::Kind kind,
                                                                     std::string linkedin_id,
                                                                     engagements::ByHand made) {
  // Refused before the engagement is tidied or a scope is taken, so a reaction gets this sentence
  // whatever else is wrong with the call.
  if (kind == core::activities::Kind::reaction) co_return fail(std::string(not_engageable));
  QV_CO_TRY(auto tidied, made.tidy());
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto answer, co_await remote::engagements::by_hand(scope, kind, linkedin_id, tidied));
  // The engagement is recorded by now; an answer that does not read is still this call's failure.
  QV_CO_TRY(auto cards, co_await remote::review::answer_cards(scope, answer));
  // An empty list is still a success: no activity changed, so there is nothing for listeners to
  // read again.
  if (!cards.empty()) shared_.announce({Topic::engagements, Topic::activities});
  co_return cards;
}

Task<std::vector<records::ActivityCard>> Engagements::activities_for_comments(std::vector<std::string> comment_urns) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto answer, co_await remote::engagements::commented_on(scope, comment_urns));
  co_return co_await remote::review::answer_cards(scope, answer);
}

Task<records::SchedulePage> Engagements::schedules(std::vector<schedules::Status> statuses,
                                                   std::optional<std::string> from) {
  // Hands back the other coroutine's task without being one itself; the arguments are moved into
  // that task's own parameters, so nothing refers to this frame.
  return schedules_page(std::move(statuses), std::move(from), schedule_page);
}

Task<records::SchedulePage> Engagements::schedules_page(std::vector<schedules::Status> statuses,
                                                        std::optional<std::string> from, std::uint32_t limit) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto page, co_await remote::schedules::list(scope, statuses, from, limit));
  co_return schedule_cards(std::move(page));
}

Task<records::ActivityCard> Engagements::schedule(std::string activity_id, schedules::Engage engage, bool now) {
  QV_CO_TRY(auto scope, shared_.scope());
  // Kept as a result, without QV_CO_TRY, so that a failed request still reaches the announcement.
  // A failure to get the scope has already returned and announces nothing.
  auto scheduled = co_await remote::schedules::schedule(scope, activity_id, engage, now);
  // Whatever the server made of it, the queue and the review may have changed.
  shared_.announce({Topic::schedules, Topic::activities});
  // Only now does a failed request end the call; the card is read just for one that succeeded.
  QV_CO_CHECK(std::move(scheduled));
  co_return co_await remote::review::card(scope, activity_id);
}

}  // namespace quorvel::state
