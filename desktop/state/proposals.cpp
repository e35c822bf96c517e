/*
 * Turns each call into one or two requests to the server, made under a scope asked of the shared
 * state for that call. A step that fails ends the call there, so the wake-ups and announcements
 * written after it do not happen. Something the server does not have is a success holding nothing,
 * kept apart from a failure. The member's own texts are checked before the scope is asked for, and
 * the reply to a cancel goes on to the shared counting of bulk work.
 */
#include "state/proposals.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <variant>

#include "transport/cloud.hpp"
#include "remote/bulk.hpp"
#include "remote/proposals.hpp"
#include "remote/review.hpp"
#include "state/bulk.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace core_bulk = quorvel::core::bulk;
namespace proposals = quorvel::core::proposals;
namespace review = quorvel::core::review;
namespace transcript = quorvel::core::transcript;
namespace answers = quorvel::core::strategy::answers;
using quorvel::core::Topic;

namespace {

constexpr std::uint32_t page_size = 20;
constexpr std::uint32_t most_a_page = 100;

// The sentences of the proposals service.
constexpr std::string_view not_waiting =
    "It is not one of your proposals waiting to be written: unknown, written, failed, or cancelled already.";
constexpr std::string_view no_reason = "the suggestion needs a reason";
constexpr std::string_view unreadable_transcript = "the stored transcript is not in its expected shape";

}  // namespace

// The server answers a page as two lists, proposals and activities, and this pairs them by id.
// Proposals p1 and p2 that both name activity a7 give two cards, each with its own copy of a7.
Task<review::ProposalPage> Proposals::list(proposals::Status status, std::optional<std::string> from,
                                           std::uint32_t limit) {
  QV_CO_TRY(auto scope, shared_.scope());
  // A limit of 0 asks for 1 and a limit of 500 asks for 100.
  const std::uint32_t bounded = std::clamp<std::uint32_t>(limit, 1, most_a_page);
  QV_CO_TRY(auto listed, co_await remote::proposals::list(scope, status, from, bounded));
  review::ProposalPage page{{}, std::move(listed.next)};
  page.proposals.reserve(listed.proposals.size());
  for (auto& proposal : listed.proposals) {
    // The first activity of that id, byte for byte; one activity may serve several proposals.
    auto found = std::find_if(listed.activities.begin(), listed.activities.end(),
                              [&](const auto& activity) { return activity.id == proposal.activity_id; });
    std::optional<quorvel::core::activities::Activity> activity;
    // Copied, not moved: a later proposal of the page may still need it. Without a match the card
    // keeps an empty activity and is listed all the same.
    if (found != listed.activities.end()) activity = *found;
    // The search above compares with the proposal's activity_id, so the proposal may be moved only
    // once it is over.
    page.proposals.push_back({std::move(proposal), std::move(activity)});
  }
  co_return page;
}

Task<review::ProposalPage> Proposals::page(proposals::Status status, std::optional<std::string> from) {
  return list(status, std::move(from), page_size);
}

Task<std::optional<review::ProposalCard>> Proposals::card(std::string proposal_id) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto proposal, co_await remote::proposals::proposal(scope, proposal_id));
  if (!proposal) co_return std::optional<review::ProposalCard>();
  // This read needs the activity_id the first one brought, so the two cannot run at once.
  QV_CO_TRY(auto activity, co_await remote::review::activity(scope, proposal->activity_id));
  co_return review::ProposalCard{std::move(*proposal), std::move(activity)};
}

Task<std::optional<proposals::Proposal>> Proposals::of_activity(std::string activity_id) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto activity, co_await remote::review::activity(scope, activity_id));
  // Both cases spare the second request, and past this line the proposal id is known to be there.
  if (!activity || !activity->proposal_id) co_return std::optional<proposals::Proposal>();
  co_return co_await remote::proposals::proposal(scope, *activity->proposal_id);
}

Task<core_bulk::Many> Proposals::cancel(core_bulk::Proposals selection) {
  QV_CO_TRY(auto scope, shared_.scope());
  // Not unwrapped with QV_CO_TRY as elsewhere: the outcome goes whole to counted, so that a failed
  // chunk does not lose the ids cancelled before it.
  auto chunked = co_await remote::cancel_many(scope, "/proposals/cancel", selection);
  // Handed to the writer before `proposals` is announced, so that a page fetching again does not
  // see the cancelled proposal still being written.
  auto stop = [this](const std::vector<std::string>& cancelled) { shared_.stop_writing(cancelled); };
  co_return bulk::counted(shared_, Topic::proposals, std::move(chunked), core_bulk::named_ids(selection),
                          not_waiting, stop);
}

Task<bool> Proposals::retry(std::string proposal_id) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto retried, co_await remote::proposals::retry(scope, proposal_id));
  // A request that failed has already returned, with no wake and no announcement. Of the answers
  // that arrive, one holding a proposal gives true and a refusal gives false.
  const bool written_again = std::holds_alternative<proposals::Proposal>(retried);
  shared_.wake_writer();
  shared_.announce({Topic::proposals});
  co_return written_again;
}

Task<proposals::Proposal> Proposals::suggest(std::string proposal_id, proposals::Suggestion suggestion) {
  // Checked as a post's, whatever the proposal answers: the server says whether it takes it.
  auto checked = answers::check_suggestion(std::move(suggestion), proposals::Kind::comment);
  if (!checked) co_return quorvel::core::fail(std::string(no_reason));
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto changed, co_await remote::proposals::suggest(scope, proposal_id, **checked));
  shared_.announce({Topic::proposals});
  co_return changed;
}

Task<proposals::Proposal> Proposals::revise(std::string proposal_id, std::vector<answers::Written> choices,
                                            std::size_t pick) {
  // The check's own failure goes back to the caller, where suggest puts its one sentence in the
  // place of whatever was refused.
  QV_CO_TRY(auto checked, answers::check_choices(std::move(choices), pick));
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto changed, co_await remote::proposals::revise(scope, proposal_id, checked, pick));
  shared_.announce({Topic::proposals});
  co_return changed;
}

Task<std::optional<transcript::Transcript>> Proposals::transcript(std::string proposal_id) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto stored, co_await remote::proposals::transcript(scope, proposal_id));
  if (!stored) co_return std::optional<transcript::Transcript>();
  auto shown = transcript::read(*stored);
  // A transcript that is stored but cannot be read is a failure, so that it is not taken for one
  // that was never kept.
  if (!shown) co_return quorvel::core::fail(std::string(unreadable_transcript));
  co_return std::move(shown);
}

}  // namespace quorvel::state
