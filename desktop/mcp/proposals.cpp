#include "mcp/proposals.hpp"

#include <utility>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/limits.hpp"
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
std::string no_transcript(const std::string& id) {
  return "proposal " + id + " has no transcript: still being written, or written before transcripts were kept";
}

}  // namespace

Task<review::ProposalPage> list_proposals(Server& server, ProposalsArgs args) {
  const std::uint32_t limit = page_limit(args.limit);
  QV_CO_TRY(auto page, co_await server.state()->proposals->list(args.status, std::move(args.cursor), limit));
  // The next page starts at the first proposal left out, not at its activity.
  fit::page(page.proposals, page.next, [](const review::ProposalCard& card) { return card.proposal.id; });
  co_return page;
}

Task<review::ProposalCard> get_proposal(Server& server, ProposalArgs args) {
  QV_CO_TRY(auto card, co_await server.state()->proposals->card(args.proposal_id));
  if (!card) co_return fail(no_proposal(args.proposal_id));
  co_return std::move(*card);
}

Task<proposals::Proposal> get_activity_proposal(Server& server, ActivityItemArgs args) {
  QV_CO_TRY(auto proposal, co_await server.state()->proposals->of_activity(args.activity_id));
  if (!proposal) co_return fail(no_activity_proposal(args.activity_id));
  co_return std::move(*proposal);
}

Task<TranscriptResult> get_proposal_transcript(Server& server, ProposalArgs args) {
  QV_CO_TRY(auto transcript, co_await server.state()->proposals->transcript(args.proposal_id));
  if (!transcript) co_return fail(no_transcript(args.proposal_id));
  co_return TranscriptResult{std::move(*transcript)};
}

Task<proposals::Proposal> revise_proposal(Server& server, ReviseArgs args) {
  std::vector<answers::Written> choices;
  choices.reserve(args.revised.choices.size());
  for (auto& choice : args.revised.choices) choices.push_back({std::move(choice.text), std::move(choice.reason)});
  return server.state()->proposals->revise(std::move(args.proposal_id), std::move(choices), args.revised.pick);
}

}  // namespace quorvel::mcp
