// What is scheduled to go out for an activity, with Cancel and Retry, and what was done on LinkedIn.
import { useState } from "react";
import { Button } from "../../components/buttons";
import { cx } from "../../components/cx";
import { Tooltip } from "../../components/tooltips";
import type { Engagement, Reaction, Schedule } from "../../ipc/generated";
import { run } from "../../ipc/toasts";
import { dateAndTime, relativeFuture, relativePast } from "../../lib/format";
import { textDirection } from "../../lib/direction";
import { reviewApi } from "../../api/review";
import { Icon } from "../../components/icons";
import { ReactionMark } from "./ActivityView";
import { engagementWords, type PendingPart, scheduleWords, SOURCES } from "../../domains/activities/rules";

function PartMark({ part, reaction }: { part: "reaction" | "repost" | "comment"; reaction: Reaction | null }) {
  return (
    <span aria-hidden="true" className="flex h-5 w-5 shrink-0 items-center justify-center text-mute">
      {part === "reaction" && reaction ? <ReactionMark reaction={reaction} /> : <Icon name={part === "repost" ? "repost" : "comment"} size={14} />}
    </span>
  );
}

function Words({ part, text, struck = false }: { part: string; text: string; struck?: boolean }) {
  if (part !== "comment") return <span className={cx("text-ui text-ink", struck && "line-through")}>{text}</span>;
  return (
    <span dir={textDirection(text)} className={cx("line-clamp-3 whitespace-pre-wrap text-ui text-ink", struck && "line-through")}>
      {text}
    </span>
  );
}

type Shown = Pick<Schedule, "status" | "dueAt" | "error">;

function statusLine(shown: Shown, updatedAt: number): { text: string; tooltip: number; failed: boolean } {
  switch (shown.status) {
    case "failed":
      return { text: `Failed: ${shown.error ?? ""}`, tooltip: updatedAt, failed: true };
    case "scheduled":
      return { text: relativeFuture(shown.dueAt), tooltip: shown.dueAt, failed: false };
    case "sending":
      return { text: "Sending now…", tooltip: updatedAt, failed: false };
    case "done":
      return { text: `Published ${relativePast(updatedAt)}`, tooltip: updatedAt, failed: false };
    case "cancelled":
      return { text: "Cancelled", tooltip: updatedAt, failed: false };
  }
}

/**
 * One schedule: Cancel and Retry show their outcome at once, then `reload` re-reads the list that
 * holds the row, which brings the back end's state (also when the command was refused).
 */
export function ScheduleRow({ schedule, reload, leave }: { schedule: Schedule; reload: () => Promise<void>; leave?: (action: () => Promise<unknown>) => Promise<unknown> }) {
  const [shown, setShown] = useState<Shown | null>(null);
  const now = shown ?? schedule;
  const line = statusLine(now, schedule.updatedAt);
  const act = async (optimistic: Shown, action: () => Promise<unknown>) => {
    // A list that holds schedules by status takes the row out instead of showing it changed.
    if (leave) {
      await leave(action);
      return;
    }
    setShown(optimistic);
    await run(action);
    try {
      await reload();
    } finally {
      setShown(null);
    }
  };
  return (
    <li data-schedule={schedule.id} data-status={now.status} className="flex items-start gap-2 py-1">
      <PartMark part={schedule.part} reaction={schedule.part === "reaction" ? schedule.reaction : null} />
      <div className="min-w-0 flex-1">
        <Words part={schedule.part} text={scheduleWords(schedule)} />
        <Tooltip label={dateAndTime(line.tooltip)}>
          <span tabIndex={0} data-status-line className={cx("block text-body-sm", line.failed ? "text-error" : "text-mute")}>
            {line.text}
          </span>
        </Tooltip>
      </div>
      {now.status === "scheduled" && (
        <Tooltip label="Cancel" hint="It will not go out. What else is scheduled for this activity still does.">
          <Button onClick={() => void act({ status: "cancelled", dueAt: now.dueAt, error: null }, () => reviewApi.cancelSchedule(schedule.id))}>Cancel</Button>
        </Tooltip>
      )}
      {now.status === "failed" && (
        <Tooltip label="Retry" hint="Schedules it again, due now: it goes out next, paced as everything is.">
          <Button onClick={() => void act({ status: "scheduled", dueAt: Date.now(), error: null }, () => reviewApi.retrySchedule(schedule.id))}>Retry</Button>
        </Tooltip>
      )}
    </li>
  );
}

/** The "Scheduled" section: the schedules, then the parts of a send still on its way. */
export function ScheduledSection({ schedules, pending = [], reload }: { schedules: Schedule[]; pending?: PendingPart[]; reload: () => Promise<void> }) {
  if (schedules.length === 0 && pending.length === 0) return null;
  return (
    <section aria-label="Scheduled" className="flex flex-col">
      <h3 className="text-body-sm font-medium text-mute">Scheduled</h3>
      <ul>
        {schedules.map((schedule) => (
          <ScheduleRow key={schedule.id} schedule={schedule} reload={reload} />
        ))}
        {pending.map((part) => (
          <li key={`pending-${part.key}`} data-pending={part.part} className="flex items-start gap-2 py-1">
            <PartMark part={part.part} reaction={part.reaction} />
            <div className="min-w-0 flex-1">
              <Words part={part.part} text={part.words} />
              <span className="block text-body-sm text-mute">{part.status}</span>
            </div>
          </li>
        ))}
      </ul>
    </section>
  );
}

export function EngagementRow({ engagement }: { engagement: Engagement }) {
  const undone = engagement.undoneAt !== null;
  return (
    <li data-engagement={engagement.id} data-undone={undone || undefined} className={cx("flex items-start gap-2 py-1", undone && "opacity-50")}>
      <PartMark part={engagement.part} reaction={engagement.part === "reaction" ? engagement.reaction : null} />
      <div className="min-w-0 flex-1">
        <Words part={engagement.part} text={engagementWords(engagement)} struck={undone} />
        <span className="block text-body-sm text-mute">
          {SOURCES[engagement.source]}{" "}
          <Tooltip label={dateAndTime(engagement.madeAt)}>
            <time tabIndex={0}>{relativePast(engagement.madeAt)}</time>
          </Tooltip>
        </span>
      </div>
    </li>
  );
}

/** "Done on LinkedIn": what was made, by whom, and what was taken back. */
export function DoneOnLinkedIn({ engagements, heading = "Done on LinkedIn" }: { engagements: Engagement[]; heading?: string | null }) {
  if (engagements.length === 0) return null;
  return (
    <section aria-label={heading ?? "Done on LinkedIn"} className="flex flex-col">
      {heading && <h3 className="text-body-sm font-medium text-mute">{heading}</h3>}
      <ul>
        {engagements.map((engagement) => (
          <EngagementRow key={engagement.id} engagement={engagement} />
        ))}
      </ul>
    </section>
  );
}
