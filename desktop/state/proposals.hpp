#pragma once
// The proposals service: the proposals Claude writes, a page at a time beside the activities they
// answer, one with its activity, an activity's own, their transcripts, and the two writes that reach
// into the running writer: a cancel stops the proposal being written when it is among those
// cancelled, and a retry wakes the writer. Both then announce `proposals`, as do a new suggestion
// and new choices; reads announce nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/bulk.hpp"
#include "core/proposals.hpp"
#include "core/review.hpp"
#include "core/strategy/answers.hpp"
#include "core/transcripts.hpp"
#include "runtime/asio.hpp"

namespace quorvel::state {

struct Shared;

class Proposals {
 public:
  explicit Proposals(Shared& shared) : shared_(shared) {}

  // One page of a status, oldest first; the limit is kept within 1 to 100.
  Task<core::review::ProposalPage> list(core::proposals::Status status, std::optional<std::string> from,
                                        std::uint32_t limit);
  // The page's list, 20 proposals a page.
  Task<core::review::ProposalPage> page(core::proposals::Status status, std::optional<std::string> from);
  // None when the server has no such proposal; the card's activity none when it has no such activity.
  Task<std::optional<core::review::ProposalCard>> card(std::string proposal_id);
  // None when the activity is unknown or nothing was proposed for it.
  Task<std::optional<core::proposals::Proposal>> of_activity(std::string activity_id);
  // The ids the server cancelled go to the writer, even when a later chunk failed after them.
  Task<core::bulk::Many> cancel(core::bulk::Proposals selection);
  // False when the server refused with a conflict; the writer is woken either way.
  Task<bool> retry(std::string proposal_id);
  // The member's own changes to a written proposal, checked before anything is sent (signed in or
  // not); each announces `proposals` once the server took it.
  Task<core::proposals::Proposal> suggest(std::string proposal_id, core::proposals::Suggestion suggestion);
  Task<core::proposals::Proposal> revise(std::string proposal_id, std::vector<core::strategy::answers::Written> choices,
                                         std::size_t pick);
  // None when the server keeps no transcript for the proposal.
  Task<std::optional<core::transcript::Transcript>> transcript(std::string proposal_id);

 private:
  Shared& shared_;
};

}  // namespace quorvel::state
