// Small marks of the board: a column's place as a ring, an issue's status, and a linked issue's chip.
import { Tooltip } from "../../components/tooltips";
import { Avatar } from "../../components/people";
import type { LinkedIssue, Member, StatusStatus } from "../../ipc/generated";
import { pictureAddress } from "../../lib/files";
import { ringShare } from "./drag";

/** An empty dashed ring for the first column, else a sector as far round as the column stands. */
export function PlaceRing({ place, columns }: { place: number; columns: number }) {
  const share = ringShare(place, columns);
  if (share === null) {
    return (
      <svg width="14" height="14" viewBox="0 0 14 14" aria-hidden="true" data-ring="empty">
        <circle cx="7" cy="7" r="6" fill="none" stroke="var(--c-faint)" strokeWidth="1.5" strokeDasharray="2 2" />
      </svg>
    );
  }
  const angle = share * 2 * Math.PI;
  const x = 7 + 4.5 * Math.sin(angle);
  const y = 7 - 4.5 * Math.cos(angle);
  const sector = share >= 1 ? <circle cx="7" cy="7" r="4.5" fill="var(--c-accent)" /> : <path d={`M7 7 L7 2.5 A4.5 4.5 0 ${share > 0.5 ? 1 : 0} 1 ${x} ${y} Z`} fill="var(--c-accent)" />;
  return (
    <svg width="14" height="14" viewBox="0 0 14 14" aria-hidden="true" data-ring={share.toFixed(2)}>
      <circle cx="7" cy="7" r="6" fill="none" stroke="var(--c-accent)" strokeWidth="1.5" />
      {sector}
    </svg>
  );
}

const STATUS_WORDS: Record<StatusStatus, string> = {
  backlog: "Backlog",
  todo: "Todo",
  "in-progress": "In progress",
  "in-review": "In review",
  done: "Done",
  canceled: "Canceled",
};

const STATUS_SHARE: Record<StatusStatus, number> = { backlog: 0, todo: 0, "in-progress": 0.5, "in-review": 0.75, done: 1, canceled: 1 };

/** An issue's status as a small ring, named for screen readers. */
export function IssueStatusIcon({ status }: { status: StatusStatus }) {
  const share = STATUS_SHARE[status];
  const colour = status === "canceled" ? "var(--c-faint)" : status === "done" ? "var(--c-accent)" : "var(--c-mute)";
  return (
    <svg role="img" aria-label={STATUS_WORDS[status]} width="12" height="12" viewBox="0 0 14 14" data-status={status}>
      <circle cx="7" cy="7" r="6" fill="none" stroke={colour} strokeWidth="1.5" strokeDasharray={status === "backlog" ? "2 2" : undefined} />
      {share > 0 && share < 1 && <path d={`M7 7 L7 2.5 A4.5 4.5 0 ${share > 0.5 ? 1 : 0} 1 ${7 + 4.5 * Math.sin(share * 2 * Math.PI)} ${7 - 4.5 * Math.cos(share * 2 * Math.PI)} Z`} fill={colour} />}
      {share >= 1 && status === "done" && <circle cx="7" cy="7" r="4.5" fill={colour} />}
      {status === "canceled" && <path d="M4.5 4.5l5 5M9.5 4.5l-5 5" stroke={colour} strokeWidth="1.5" />}
    </svg>
  );
}

export function memberFace(members: readonly Member[], userId: string | null, size: "xs" | "sm" = "xs") {
  if (userId === null) return null;
  const member = members.find((m) => m.userId === userId);
  const name = member?.name ?? "someone";
  return <Avatar name={name} tintKey={userId} picture={member ? pictureAddress(userId, member.pictureAt) : null} size={size} />;
}

/** "#12" with the status and the assignee's face; the tooltip names the issue. */
export function IssueChip({ issue, members }: { issue: LinkedIssue; members: readonly Member[] }) {
  return (
    <Tooltip label={`#${issue.number} ${issue.title}`}>
      <span tabIndex={0} data-issue-chip={issue.number} className="inline-flex h-5 items-center gap-1 rounded-full border border-hairline px-1.5 text-body-sm text-body">
        <IssueStatusIcon status={issue.status} />
        <span>#{issue.number}</span>
        {memberFace(members, issue.assigneeId)}
      </span>
    </Tooltip>
  );
}
