// Temporary blocks until the activity and proposal views land.
import { useState, type ReactNode } from "react";
import { Button } from "../../components/basics";
import type { Activity, Engage, Engagement, Proposal, Schedule } from "../../ipc/generated";
import { leadName } from "../../lib/format";

export function ActivityView({ activity, children }: { activity: Activity; children?: ReactNode }) {
  return (
    <article className="flex flex-col gap-2 p-4">
      <div className="text-ui font-medium text-ink">{leadName(activity.leadName, activity.leadUrl)}</div>
      {activity.text && <p className="text-ui text-body">{activity.text}</p>}
      {children}
    </article>
  );
}

export type SendEngagement = (engage: Engage, now: boolean) => Promise<boolean>;

export function ProposalView({ proposal, buttons, send }: { proposal: Proposal; activity: Activity; buttons?: ReactNode; sticky?: boolean; send: SendEngagement }) {
  const picked = proposal.choices.find((choice) => choice.pick);
  const [comment, setComment] = useState(picked?.text ?? "");
  const engage: Engage = { reaction: null, repost: false, comment: comment.trim().length > 0 ? comment : null };
  return (
    <div className="flex flex-col gap-2 p-4">
      <textarea aria-label={proposal.kind === "reply" ? "Your reply" : "Your comment"} value={comment} onChange={(e) => setComment(e.target.value)} />
      <div className="flex gap-2">
        <Button onClick={() => void send(engage, true)}>Post now</Button>
        <Button variant="primary" onClick={() => void send(engage, false)}>
          Schedule
        </Button>
      </div>
      {buttons}
    </div>
  );
}

export type SentPart = { part: "reaction" | "repost" | "comment"; label: string; now: boolean };

export function ScheduledSection({ schedules, sent }: { schedules: Schedule[]; sent: SentPart[]; keep: (action: () => Promise<unknown>) => Promise<boolean> }) {
  if (schedules.length === 0 && sent.length === 0) return null;
  return (
    <section aria-label="Scheduled" className="px-4">
      {schedules.map((schedule) => (
        <div key={schedule.id}>{schedule.part}</div>
      ))}
      {sent.map((part) => (
        <div key={part.part}>{part.now ? "Sending now…" : "Queued"}</div>
      ))}
    </section>
  );
}

export function DoneOnLinkedIn({ engagements }: { engagements: Engagement[] }) {
  if (engagements.length === 0) return null;
  return <section aria-label="Done on LinkedIn" className="px-4">{engagements.length}</section>;
}

export function TranscriptButton(_: { proposalId: string }) {
  return null;
}

export function ReadOnlyChoices({ proposal }: { proposal: Proposal }) {
  return (
    <ul>
      {proposal.choices.map((choice) => (
        <li key={choice.id}>{choice.text}</li>
      ))}
    </ul>
  );
}
