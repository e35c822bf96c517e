// Claude's proposal for an activity: the suggestion, the choices, the comment box, the reaction
// picker and repost switch, and the buttons that revise, post now or schedule.
import { useState, type ReactNode } from "react";
import { Button } from "../../components/buttons";
import { cx } from "../../components/cx";
import { Tooltip } from "../../components/tooltips";
import { Switch } from "../../components/choices";
import { CopyButton } from "../../components/fields";
import { TextField } from "../../editor";
import type { Activity, Choice, Proposal } from "../../ipc/generated";
import { useAction } from "../../ipc/hooks";
import { textDirection } from "../../lib/direction";
import { useWindow } from "../../components/window";
import { reviewApi } from "../../api/review";
import { ReactionMark } from "./ActivityView";
import { type Draft, engageOf, type HeldDraft, heldFor, type PendingPart, pendingParts, REACTIONS, reactionLabel, reviseDraft } from "../../domains/activities/rules";
import { TranscriptButton } from "./Transcript";

export function SuggestionLine({ proposal }: { proposal: Proposal }) {
  const s = proposal.suggestion;
  if (!s) return null;
  const and = s.action === "repost" ? " and reposting" : s.action === "comment" ? " and commenting" : "";
  return (
    <p data-suggestion className="text-ui text-body">
      {`Quorvel suggests reacting with ${reactionLabel(s.reaction)}${and}: ${s.reason}`}
    </p>
  );
}

function Choices({ proposal, chosen, onChoose }: { proposal: Proposal; chosen: string | null; onChoose: (choice: Choice) => void }) {
  if (!proposal.choices.some((c) => c.pick)) return null;
  return (
    <fieldset className="flex flex-col gap-1">
      <legend className="sr-only">Suggested choices</legend>
      {proposal.choices.map((choice) => {
        const selected = choice.id === chosen;
        return (
          <div key={choice.id} data-choice={choice.id} className={cx("narrow-wrap flex items-start gap-2 rounded-md p-2", choice.pick && "ring-1 ring-accent")}>
            <label className="narrow-text flex min-w-0 flex-1 items-start gap-2">
              <input type="radio" name={proposal.id} checked={selected} onChange={() => onChoose(choice)} className="mt-1" />
              <span className="min-w-0 flex-1">
                <span dir={textDirection(choice.text)} className="block whitespace-pre-wrap text-ui text-ink">
                  {choice.text}
                </span>
                {choice.pick && <span className="sr-only"> Claude's pick</span>}
                {selected && <span className="block text-body-sm text-mute">{choice.reason}</span>}
              </span>
            </label>
            <CopyButton text={choice.text} className="h-6 px-2" />
          </div>
        );
      })}
    </fieldset>
  );
}

function CommentBox({ label, placeholder, value, onChange }: { label: string; placeholder: string; value: string; onChange: (text: string) => void }) {
  // Two rows at least, growing with the text. A rewritten proposal replaces the draft even while
  // the box has the focus, so it follows outside changes.
  return (
    <div className="w-full rounded-md border border-hairline bg-canvas-elevated px-2.5 py-1.5 text-body-md text-ink focus-within:border-accent">
      <TextField format="post" follows label={label} placeholder={placeholder} value={value} onChange={onChange} className="min-h-10" />
    </div>
  );
}

function ReactionPicker({ value, onChange }: { value: Draft["reaction"]; onChange: (reaction: Draft["reaction"]) => void }) {
  return (
    <div role="group" aria-label="Reaction" className="flex flex-wrap gap-1">
      {REACTIONS.map((r) => {
        const chosen = r.value === value;
        const button = (
          <button
            type="button"
            aria-pressed={chosen}
            aria-label={chosen ? `Reacts with ${r.label}` : r.label}
            onClick={() => onChange(chosen ? null : r.value)}
            className={cx("inline-flex h-7 items-center gap-1 rounded-full border px-2 text-body-sm", chosen ? "border-accent bg-hairline-soft text-ink" : "border-hairline text-mute hover:bg-hairline-soft")}
          >
            <ReactionMark reaction={r.value} />
            {chosen ? `Reacts with ${r.label}` : r.label}
          </button>
        );
        return chosen ? (
          <Tooltip key={r.value} label={`Reacts with ${r.label}`} hint="Press again to send no reaction.">
            {button}
          </Tooltip>
        ) : (
          <span key={r.value}>{button}</span>
        );
      })}
    </div>
  );
}

export type ProposalViewProps = {
  proposal: Proposal;
  activity: Activity;
  /** Further buttons, after the view's own. */
  actions?: ReactNode;
  /** Whether the row of buttons sticks to the bottom of the scrolling list. */
  stickActions?: boolean;
  /** The parts of a send on its way, for the card's "Scheduled" section; null once re-read. */
  onSending?: (pending: PendingPart[] | null) => void;
  /** Re-reads what holds the view after a send (the card's list). */
  onSent?: () => Promise<void> | void;
};

export function ProposalView({ proposal, activity, actions, stickActions = false, onSending, onSent }: ProposalViewProps) {
  const { advanced, openAgent } = useWindow();
  const [held, setHeld] = useState<HeldDraft | null>(null);
  const current = heldFor(held, proposal);
  const draft = current.draft;
  const change = (next: Partial<Draft>) => setHeld({ ...current, draft: { ...draft, ...next } });
  const [busy, start] = useAction();
  // Which of the two buttons sends: it stays busy with the focus on it, the other is disabled.
  const [sendingNow, setSendingNow] = useState(false);
  const engage = engageOf(draft);
  const reply = proposal.kind === "reply";

  const send = async (now: boolean) => {
    if (!engage) return;
    setSendingNow(now);
    onSending?.(pendingParts(engage, now));
    await start(() => reviewApi.scheduleEngagement(activity.id, engage, now));
    try {
      await onSent?.();
    } finally {
      onSending?.(null);
    }
  };

  return (
    <div data-proposal={proposal.id} className="flex flex-col gap-3">
      <SuggestionLine proposal={proposal} />
      <Choices proposal={proposal} chosen={draft.choiceId} onChoose={(choice) => change({ choiceId: choice.id, comment: choice.text })} />
      <div className="flex flex-col gap-2 rounded-lg p-3 ring-1 ring-hairline">
        <CommentBox
          label={reply ? "Your reply" : "Your comment"}
          placeholder={reply ? "Write a reply… (left empty, none is sent)" : "Write a comment… (left empty, none is sent)"}
          value={draft.comment}
          onChange={(comment) => change({ comment })}
        />
        {!reply && (
          <div className="flex flex-wrap items-center gap-3">
            <ReactionPicker value={draft.reaction} onChange={(reaction) => change({ reaction })} />
            <Tooltip label={draft.repost ? "Reposts it" : "Repost too"} hint="Reposts the post to your network, with no text of your own. Press to switch.">
              <span>
                <Switch label={draft.repost ? "Reposts it" : "Repost too"} text={draft.repost ? "Reposts it" : "Repost too"} checked={draft.repost} onChange={(repost) => change({ repost })} />
              </span>
            </Tooltip>
          </div>
        )}
        <div className={cx("flex flex-wrap items-center gap-2", stickActions && "sticky bottom-0 bg-canvas-elevated py-2")}>
          {advanced && <TranscriptButton proposalId={proposal.id} />}
          <Tooltip label="Revise with Quorvel" hint="Opens a chat with Quorvel about this suggestion, to rewrite its comments.">
            <Button onClick={() => openAgent({ text: reviseDraft(proposal, activity), proposal: proposal.id })}>Revise with Quorvel</Button>
          </Tooltip>
          {actions}
          <span className="flex-1" />
          <Tooltip label="Post now" hint="Sends it on LinkedIn at once, skipping the queue and the hours.">
            <Button disabled={!engage || (busy && !sendingNow)} busy={busy && sendingNow} onClick={() => void send(true)}>
              Post now
            </Button>
          </Tooltip>
          <Tooltip label="Schedule" hint="Queues it to go out later, each part 10 to 20 minutes after the one before, at any hour.">
            <Button variant="primary" disabled={!engage || (busy && sendingNow)} busy={busy && !sendingNow} onClick={() => void send(false)}>
              Schedule
            </Button>
          </Tooltip>
        </div>
      </div>
    </div>
  );
}
