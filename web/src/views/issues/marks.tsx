import type { Priority, ProjectStatus } from "../../ipc/generated";
import { pieLook, PRIORITY_WORDS, STATUS_WORDS, type IssueStatus } from "./rules";

const R = 5.5;

// A share of a ring drawn as a thick arc from the top, clockwise.
function Filled({ share }: { share: number }) {
  return (
    <circle cx="8" cy="8" r="2.75" fill="none" stroke="currentColor" strokeWidth="5.5" strokeDasharray={`${share * 2 * Math.PI * 2.75} 100`} transform="rotate(-90 8 8)" />
  );
}

const STATUS_TONE: Record<IssueStatus, string> = {
  backlog: "text-faint",
  todo: "text-mute",
  "in-progress": "text-warning",
  "in-review": "text-link",
  done: "text-accent",
  canceled: "text-mute",
};

/** The status's ring: dashed for the backlog, filled by a quarter or three while under way, a disc when closed. */
export function StatusIcon({ status, size = 14 }: { status: IssueStatus; size?: number }) {
  const closed = status === "done" || status === "canceled";
  return (
    <svg role="img" aria-label={STATUS_WORDS[status]} data-status={status} width={size} height={size} viewBox="0 0 16 16" className={`shrink-0 ${STATUS_TONE[status]}`}>
      {closed ? (
        <>
          <circle cx="8" cy="8" r="7" fill="currentColor" />
          <path d={status === "done" ? "M5 8.2l2 2 4-4.2" : "M5.5 5.5l5 5M10.5 5.5l-5 5"} fill="none" stroke="var(--c-canvas, white)" strokeWidth="1.6" strokeLinecap="round" strokeLinejoin="round" />
        </>
      ) : (
        <>
          <circle cx="8" cy="8" r={R + 1} fill="none" stroke="currentColor" strokeWidth="1.5" strokeDasharray={status === "backlog" ? "2 2" : undefined} />
          {status === "in-progress" && <Filled share={0.25} />}
          {status === "in-review" && <Filled share={0.75} />}
        </>
      )}
    </svg>
  );
}

// A project's statuses borrow the issue marks of the same standing.
const PROJECT_AS_ISSUE: Record<ProjectStatus, IssueStatus> = {
  backlog: "backlog",
  planned: "todo",
  "in-progress": "in-progress",
  completed: "done",
  canceled: "canceled",
};

export const PROJECT_STATUS_WORDS: Record<ProjectStatus, string> = {
  backlog: "Backlog",
  planned: "Planned",
  "in-progress": "In Progress",
  completed: "Completed",
  canceled: "Canceled",
};

export function ProjectStatusIcon({ status, size = 14 }: { status: ProjectStatus; size?: number }) {
  return (
    <span role="img" aria-label={PROJECT_STATUS_WORDS[status]} data-project-status={status} className="inline-flex">
      <span aria-hidden="true" className="inline-flex">
        <StatusIcon status={PROJECT_AS_ISSUE[status]} size={size} />
      </span>
    </span>
  );
}

/** Three flat dashes for none, a square with "!" for urgent, else three bars with 3, 2 or 1 lit. */
export function PriorityIcon({ priority, size = 14 }: { priority: Priority; size?: number }) {
  const lit = priority === "high" ? 3 : priority === "medium" ? 2 : priority === "low" ? 1 : 0;
  return (
    <svg role="img" aria-label={PRIORITY_WORDS[priority]} data-priority={priority} width={size} height={size} viewBox="0 0 16 16" className="shrink-0 text-mute">
      {priority === "none" ? (
        <path d="M2.5 8h2.5M6.75 8h2.5M11 8h2.5" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" />
      ) : priority === "urgent" ? (
        <>
          <rect x="1.5" y="1.5" width="13" height="13" rx="3" className="fill-warning" />
          <path d="M8 4.5v4.5M8 11.5v.2" stroke="var(--c-canvas, white)" strokeWidth="1.8" strokeLinecap="round" />
        </>
      ) : (
        [0, 1, 2].map((bar) => (
          <rect key={bar} x={2 + bar * 4.5} y={10 - bar * 3} width="3" height={4 + bar * 3} rx="0.75" fill="currentColor" opacity={bar < lit ? 1 : 0.3} />
        ))
      )}
    </svg>
  );
}

/** A small pie of done over total: a bare ring with none done, coloured once all are. */
export function ProgressPie({ done, total, size = 14, label }: { done: number; total: number; size?: number; label?: string }) {
  const look = pieLook({ done, total });
  const share = total > 0 ? Math.min(1, done / total) : 0;
  return (
    <svg role="img" aria-label={label ?? `${done} of ${total} done`} data-pie={look === "none" ? "empty" : look} width={size} height={size} viewBox="0 0 16 16" className={look === "full" ? "shrink-0 text-accent" : "shrink-0 text-mute"}>
      <circle cx="8" cy="8" r="6.5" fill="none" stroke="currentColor" strokeWidth="1.5" />
      {look === "full" ? <circle cx="8" cy="8" r="4.5" fill="currentColor" /> : look === "partial" ? <circle cx="8" cy="8" r="2.25" fill="none" stroke="currentColor" strokeWidth="4.5" strokeDasharray={`${share * 2 * Math.PI * 2.25} 100`} transform="rotate(-90 8 8)" /> : null}
    </svg>
  );
}

