#pragma once
// The arguments and answers of the proposal tools that the main catalogue declares itself: the page
// of proposals in one status, a proposal's transcript, and the member's changes to a written
// proposal (three new choices, or another suggestion).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"
#include "core/proposals.hpp"
#include "core/review.hpp"
#include "core/transcripts.hpp"
#include "mcp/answers.hpp"
#include "mcp/records.hpp"
#include "runtime/asio.hpp"

namespace quorvel::mcp {

class Server;

namespace json = quorvel::core::json;
namespace proposals = quorvel::core::proposals;

struct ProposalsArgs {
  proposals::Status status{};
  std::optional<std::string> cursor;
  std::optional<std::uint32_t> limit;
  static constexpr auto describe() {
    return json::record<ProposalsArgs>(
               "",
               json::field<&ProposalsArgs::status>(
                   "status", "\"writing\" (Claude is on it), \"written\", \"failed\" (writing it failed), or "
                             "\"cancelled\" (the user stopped it)."),
               json::field<&ProposalsArgs::cursor>(
                   "cursor", "Where the page starts: the `next` of the previous page. The oldest first when left out."),
               json::field<&ProposalsArgs::limit>("limit", "How many proposals to return, at most 100. 50 when left out."))
        .closed();
  }
};
QV_JSON(ProposalsArgs);

struct TranscriptResult {
  quorvel::core::transcript::Transcript transcript;
  static constexpr auto describe() {
    return json::record<TranscriptResult>("A proposal's transcript, read for people (src/transcript).",
                                          json::field<&TranscriptResult::transcript>("transcript"));
  }
};
QV_JSON(TranscriptResult);

// One new choice of a revision.
struct Revised {
  std::string text;
  std::string reason;
  static constexpr auto describe() {
    return json::record<Revised>(
               "", json::field<&Revised::text>("text", "The comment or reply, ready to post, at most 1,250 characters."),
               json::field<&Revised::reason>("reason", "One line for the user: what this choice does."))
        .closed();
  }
};
QV_JSON(Revised);

// The schema sets no count on the choices and no bound on the pick: the body checks both, so that
// each is answered with its own sentence.
struct RevisedChoices {
  std::vector<Revised> choices;
  json::usize pick = 0;
  static constexpr auto describe() {
    return json::record<RevisedChoices>("", json::field<&RevisedChoices::choices>("choices", "Exactly three choices."),
                                        json::field<&RevisedChoices::pick>(
                                            "pick", "The number of the choice you would post: 1, 2 or 3."))
        .closed();
  }
};
QV_JSON(RevisedChoices);

// The choices are taken in beside the id, so a member it does not name is told alone, and only once
// the rest has read.
struct ReviseArgs {
  std::string proposal_id;
  RevisedChoices revised;
  static constexpr auto describe() {
    return json::record<ReviseArgs>(
               "Three new choices for a proposal, as Claude writes them when the user asks it to in a chat:\n"
               "the input of the `revise_proposal` tool. Free-style, with no self-checks: the user is there to\n"
               "judge them. The doc comments are the descriptions Claude reads in the tool's schema.",
               json::field<&ReviseArgs::proposal_id>(
                   "proposalId", "The proposal's id, from list_proposals or get_activity_proposal."),
               json::field<&ReviseArgs::revised>("revised").flatten())
        .closed();
  }
};
QV_JSON(ReviseArgs);

struct SuggestArgs {
  std::string proposal_id;
  proposals::Suggestion suggestion;
  static constexpr auto describe() {
    return json::record<SuggestArgs>(
               "",
               json::field<&SuggestArgs::proposal_id>(
                   "proposalId", "The proposal's id, from list_proposals or get_activity_proposal."),
               json::field<&SuggestArgs::suggestion>(
                   "suggestion",
                   "What to suggest doing with the post: always a reaction, then `none` more, a `repost` or a "
                   "`comment`, with a reason in a line for the user, e.g. `{ \"reaction\": \"like\", \"action\": "
                   "\"none\", \"reason\": \"A job post: a like is enough.\" }`."))
        .closed();
  }
};
QV_JSON(SuggestArgs);

// The tools' bodies, for the main catalogue to register. The reads answer a sentence naming the id
// as given when there is nothing to show; the writes announce `proposals` as their use-cases do.
Task<quorvel::core::review::ProposalPage> list_proposals(Server& server, ProposalsArgs args);
Task<quorvel::core::review::ProposalCard> get_proposal(Server& server, ProposalArgs args);
Task<proposals::Proposal> get_activity_proposal(Server& server, ActivityItemArgs args);
Task<TranscriptResult> get_proposal_transcript(Server& server, ProposalArgs args);
Task<proposals::Proposal> revise_proposal(Server& server, ReviseArgs args);

}  // namespace quorvel::mcp
