// A proposal as chats show it: the activity, where the writing stands and the choices, read-only.
import { Skeleton } from "../../components/status";
import { LoadFailure } from "../../components/feedback";
import type { Proposal } from "../../ipc/generated";
import { useLoad } from "../../ipc/hooks";
import { textDirection } from "../../lib/direction";
import { proposalsApi } from "../../api/proposals";
import { ActivityView } from "./ActivityView";
import { PROPOSAL_STATUS } from "../../domains/activities/rules";

/** The choices without a way to pick: the queue shows them so when the activity is gone. */
export function ReadOnlyChoices({ proposal }: { proposal: Proposal }) {
  if (proposal.choices.length === 0) return null;
  return (
    <ul aria-label="Suggested choices" className="flex flex-col gap-1">
      {proposal.choices.map((choice) => (
        <li key={choice.id} data-choice={choice.id} className="rounded-md p-2 ring-1 ring-hairline">
          <span dir={textDirection(choice.text)} className="block whitespace-pre-wrap text-ui text-ink">
            {choice.text}
          </span>
          {choice.pick && <span className="text-body-sm font-medium text-accent">My pick</span>}
          <span className="block text-body-sm text-mute">{choice.reason}</span>
        </li>
      ))}
    </ul>
  );
}

export function ProposalCard({ id }: { id: string }) {
  const [read] = useLoad(() => proposalsApi.proposal(id), ["proposal-card", id], { topics: ["proposals", "activities", "tags", "runs"] });
  if (read.state === "loading") return <Skeleton label="Loading the suggestions" className="h-24" />;
  if (read.state === "failed") return <LoadFailure what="the suggestions" />;
  if (read.data === null) return <p className="text-ui text-mute">These suggestions are no longer there.</p>;
  const { proposal, activity } = read.data;
  return (
    <div data-proposal-card={proposal.id} className="flex flex-col gap-2 rounded-lg p-3 ring-1 ring-hairline">
      {activity ? <ActivityView activity={activity} /> : <p className="text-ui text-mute">The post is gone.</p>}
      <p data-proposal-status className="text-body-sm text-mute">
        {PROPOSAL_STATUS[proposal.status]}
      </p>
      <ReadOnlyChoices proposal={proposal} />
    </div>
  );
}

export default ProposalCard;
