import { call } from "../ipc/call";
import {
  ActivityProposalAnswer,
  CancelProposalsAnswer,
  ProposalAnswer,
  ProposalTranscriptAnswer,
  ProposalsAnswer,
  type ProposalsStatus,
  RetryProposalAnswer,
} from "../ipc/generated";

// The proposals Claude writes: a page of one status beside their activities, one proposal as a card
// (null when the server has none), an activity's proposal, the cancel of those waiting to be written,
// the retry of a failed or cancelled one (false when the server refused it) and a proposal's
// transcript (null when none is kept). The cancel and the retry announce `proposals`.
export const proposalsApi = {
  proposals: (status: ProposalsStatus, from?: string | null) => call(ProposalsAnswer, "proposals", { status, from }),
  proposal: (id: string) => call(ProposalAnswer, "proposal", { id }),
  activityProposal: (activityId: string) => call(ActivityProposalAnswer, "activity_proposal", { activityId }),
  cancelProposal: (id: string) =>
    call(CancelProposalsAnswer, "cancel_proposals", { proposals: { from: "ids", proposalIds: [id] } }),
  retryProposal: (id: string) => call(RetryProposalAnswer, "retry_proposal", { id }),
  proposalTranscript: (id: string) => call(ProposalTranscriptAnswer, "proposal_transcript", { id }),
};
