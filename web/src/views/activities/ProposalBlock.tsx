// A proposal in a Writing card or under a Feed item, by its status: being written, failed,
// cancelled or written.
import { useState } from "react";
import { Button } from "../../components/buttons";
import { Tooltip } from "../../components/tooltips";
import type { Activity, Proposal, ProposalsStatus } from "../../ipc/generated";
import { proposalsApi } from "../../api/proposals";
import { reviewApi } from "../../api/review";
import { ReadOnlyChoices } from "./ProposalCard";
import { ProposalView } from "./ProposalView";
import { TranscriptButton } from "./Transcript";

type Act = (action: () => Promise<unknown>) => Promise<boolean>;

export type ProposalBlockProps = {
  proposal: Proposal;
  /** Null when the activity is gone. */
  activity: Activity | null;
  /** Runs an action that takes the card out of its list (Writing) or only re-reads it (Feed). */
  out: Act;
  /** Runs an action that keeps the card and re-reads. */
  keep: Act;
  /** Re-reads what holds the block, after a send. */
  reload: () => Promise<void>;
};

export function ProposalBlock({ proposal, activity, out, keep, reload }: ProposalBlockProps) {
  // What the member just did shows at once; the re-read brings the back end's status.
  const [shown, setShown] = useState<{ for: number; status: ProposalsStatus } | null>(null);
  const [settled, setSettled] = useState(false);
  const status = shown && shown.for === proposal.updatedAt ? shown.status : proposal.status;
  const show = (next: ProposalsStatus) => setShown({ for: proposal.updatedAt, status: next });

  const settle = activity !== null && activity.settledAt === null && !settled && (
    <Tooltip label="Settled" hint="Takes it off Writing without a suggestion: you engage with it on your own, or not at all. What is scheduled for it still goes out.">
      <Button
        icon="check"
        onClick={() => {
          setSettled(true);
          void out(() => reviewApi.settleActivity(activity.id)).then(() => setSettled(false));
        }}
      >
        Settled
      </Button>
    </Tooltip>
  );
  const retry = (
    <Tooltip label="Retry" hint="Writes the suggestion again.">
      <Button
        icon="retry"
        onClick={() => {
          show("writing");
          void keep(() => proposalsApi.retryProposal(proposal.id)).then(() => setShown(null));
        }}
      >
        Retry
      </Button>
    </Tooltip>
  );

  if (status === "writing") {
    return (
      <div className="flex items-start gap-3 p-4">
        {/* The lines pulse as one: each animated element is a layer of its own, and a list of cards
            being written would have three a card. */}
        <div role="status" aria-label="Quorvel is writing its suggestion" className="flex flex-1 animate-pulse flex-col gap-1.5 motion-reduce:animate-none">
          <span className="h-2.5 w-11/12 rounded bg-hairline-soft" />
          <span className="h-2.5 w-3/4 rounded bg-hairline-soft" />
          <span className="h-2.5 w-1/2 rounded bg-hairline-soft" />
        </div>
        <Tooltip label="Cancel" hint="Stops writing this suggestion. Retry writes it again.">
          <Button
            onClick={() => {
              show("cancelled");
              void out(() => proposalsApi.cancelProposal(proposal.id)).then(() => setShown(null));
            }}
          >
            Cancel
          </Button>
        </Tooltip>
      </div>
    );
  }
  if (status === "failed" || status === "cancelled") {
    return (
      <div className="flex flex-col gap-2 p-4">
        {status === "failed" ? (
          <p className="text-ui text-error">{proposal.error ?? ""}</p>
        ) : (
          <p className="text-ui text-mute">Suggestion cancelled.</p>
        )}
        <div className="flex flex-wrap items-center gap-2">
          {retry}
          {settle}
          {status === "failed" && <TranscriptButton proposalId={proposal.id} />}
        </div>
      </div>
    );
  }
  if (activity === null) {
    return (
      <div className="p-4">
        <ReadOnlyChoices proposal={proposal} />
      </div>
    );
  }
  return (
    <div className="p-4">
      <ProposalView proposal={proposal} activity={activity} onSent={reload} />
    </div>
  );
}
