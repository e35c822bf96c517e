/*
 * Answers the proposal tools through the state::Proposals service held in the server's state. The
 * reads of one thing wait for the service, pass its errors on, and turn an empty result into a
 * failure that repeats the id the caller gave; the list is also cut to what one answer may carry.
 * A revision is repacked into the service's own choice type and handed over. Retrying and
 * suggesting have no body here: their routes bind service methods straight to fields of the
 * arguments.
 */
#include "mcp/proposals.hpp"

#include <utility>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/answers.hpp"
#include "mcp/limits.hpp"
#include "mcp/main_tools.hpp"
#include "mcp/records.hpp"
#include "mcp/router.hpp"
#include "state/proposals.hpp"

namespace quorvel::mcp {

QV_JSON_DEFINE(ProposalsArgs)
QV_JSON_DEFINE(TranscriptResult)
QV_JSON_DEFINE(Revised)
QV_JSON_DEFINE(RevisedChoices)
QV_JSON_DEFINE(ReviseArgs)
QV_JSON_DEFINE(SuggestArgs)

namespace review = quorvel::core::review;
namespace answers = quorvel::core::strategy::answers;
using quorvel::core::fail;

namespace {

// What the reads answer when there is nothing to show, the id as the caller gave it.
std::string no_proposal(const std::string& id) { return "no proposal with id " + id; }
std::string no_activity_proposal(const std::string& id) { return "activity " + id + " has no proposal"; }
// An empty result doesn't say which of the two causes it has, so the sentence names both.
std::string no_transcript(const std::string& id) {
  return "proposal " + id + " has no transcript: still being written, or written before transcripts were kept";
}

}  // namespace

// fit::page works on the page in place: when it drops trailing cards it also overwrites `next`, so
// the server's own cursor stands only if nothing was cut.
Task<review::ProposalPage> list_proposals(Server& server, ProposalsArgs args) {
  // Brings the count into range instead of refusing it: left out gives 50, 0 gives 1 and 500 gives
  // 100.
  const std::uint32_t limit = page_limit(args.limit);
  QV_CO_TRY(auto page,
            co_await server.state()->service<state::Proposals>().list(args.status, std::move(args.cursor), limit));
  // The next page starts at the first proposal left out, not at its activity.
  fit::page(page.proposals, page.next, [](const review::ProposalCard& card) { return card.proposal.id; });
  co_return page;
}

Task<review::ProposalCard> get_proposal(Server& server, ProposalArgs args) {
  QV_CO_TRY(auto card, co_await server.state()->service<state::Proposals>().card(args.proposal_id));
  // An error has already left through QV_CO_TRY; what remains is a successful read that found
  // nothing, which must be answered before the card is dereferenced.
  if (!card) co_return fail(no_proposal(args.proposal_id));
  co_return std::move(*card);
}

// Empty covers three cases that all get the same sentence: the activity is unknown, it names no
// proposal, or the proposal it names is gone. What comes back is the bare proposal, without the
// activity around it.
Task<proposals::Proposal> get_activity_proposal(Server& server, ActivityItemArgs args) {
  QV_CO_TRY(auto proposal, co_await server.state()->service<state::Proposals>().of_activity(args.activity_id));
  if (!proposal) co_return fail(no_activity_proposal(args.activity_id));
  co_return std::move(*proposal);
}

// Wrapped in a record so that the answer is an object with one `transcript` member.
Task<TranscriptResult> get_proposal_transcript(Server& server, ProposalArgs args) {
  QV_CO_TRY(auto transcript, co_await server.state()->service<state::Proposals>().transcript(args.proposal_id));
  if (!transcript) co_return fail(no_transcript(args.proposal_id));
  co_return TranscriptResult{std::move(*transcript)};
}

// Not a coroutine: it repacks the choices and returns the service's own task. Neither the count of
// choices nor the pick is checked in this body, and the pick stays counted from 1, as the caller
// gave it.
Task<proposals::Proposal> revise_proposal(Server& server, ReviseArgs args) {
  std::vector<answers::Written> choices;
  choices.reserve(args.revised.choices.size());
  for (auto& choice : args.revised.choices) choices.push_back({std::move(choice.text), std::move(choice.reason)});
  return server.state()->service<state::Proposals>().revise(std::move(args.proposal_id), std::move(choices),
                                                            args.revised.pick);
}

// A route takes either a body from above or `call`, which names a service method and the argument
// fields to pass it. `as<Changed>` makes the answer of a retry `{"changed": true}` or false. The
// limits quoted in the texts, such as 1,250 characters, are plain words tied to no constant here,
// so they have to be changed by hand.
std::vector<Route> proposals_tools() {
  return {
      tool(
          "get_proposal_transcript",
          "What the AI engine was given and did while writing a proposal: the system prompt, the question, the "
          "schema of its answer, the tools and folders it could read, and each attempt (accepted, refused or "
          "failed, with why) with its steps (its text and thinking, each tool call with its input and output), "
          "how it ended (the answer, cost, duration) and every raw message. Use it to explain why a proposal came "
          "out as it did or failed. Large: the files it read are in it.", &get_proposal_transcript),
      tool(
          "list_proposals",
          "Engagement proposals in one status ('writing', 'written', 'failed', when writing it failed, or "
          "'cancelled', when the user stopped it; a failed one whose activity the user settled is left out), "
          "oldest first, each with the activity it answers, a page at a time: pass a page's `next` as `cursor` "
          "for the next one; `next` is null after the last. For a lead's post: `suggestion` (what you suggested: "
          "a reaction, then none more, a repost or a comment) and three comment choices, one marked as its pick, "
          "when you suggest commenting. For a lead's comment: three replies. A proposal holds only what you "
          "proposed; what the user does is in review, list_schedules and list_engagements.", &list_proposals),
      tool(
          "get_proposal",
          "One proposal by its id, with its three choices, the pick, where it stands, and the activity it answers "
          "(the lead's post or comment, and the post a comment was on).", &get_proposal),
      tool(
          "get_activity_proposal",
          "The proposal answering one activity, with its three choices, the pick and where it stands; an activity "
          "in get_activity has one when its proposalStatus is not null.", &get_activity_proposal),
      tool("retry_proposal",
           "Writes a proposal that failed to be written, or was cancelled, again. A schedule "
           "that failed to go out is retried with retry_schedule instead.",
           call<&state::Proposals::retry, &ProposalArgs::proposal_id>, as<Changed>),
      tool(
          "revise_proposal",
          "Replaces the three choices of a written proposal with three new ones, written as the user asked, your "
          "pick among them; for a post with no choices, gives it a comment again. Only when the user asks to change "
          "a proposal. Each choice is a comment or reply ready to post, in the language of what it answers, at most "
          "1,250 characters.", &revise_proposal),
      tool(
          "suggest_proposal",
          "Changes what you suggest doing with a lead's post you have written a proposal for: the reaction it gets, "
          "then `none` more, a `repost` or a `comment`, with a reason in a line. Only when the user asks, e.g. \"no "
          "comments on reposts, just a like\". Anything but `comment` removes its comment choices; suggesting "
          "`comment` for a post with none needs revise_proposal to write them. Replies to comments take no "
          "suggestion.", call<&state::Proposals::suggest, &SuggestArgs::proposal_id, &SuggestArgs::suggestion>),
  };
}

}  // namespace quorvel::mcp
