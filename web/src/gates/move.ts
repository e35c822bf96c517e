import type { Busy, MoveStatus, TableKind } from "../ipc/generated";
import type { MoveReport } from "../api/move";
import { englishNumber, joinAnd } from "../lib/format";

export const TABLE_LABELS: Record<TableKind, string> = {
  leads: "Leads",
  blocklist: "Blocked profiles",
  tags: "Tags",
  notes: "Notes",
  runs: "Runs",
  scrapes: "Checks",
  usage: "Usage",
  researches: "Research",
  activities: "Activities",
  "activity-tags": "Activities' tags",
  proposals: "Proposals",
  choices: "Proposed comments",
  transcripts: "How Claude wrote them",
  engagements: "Engagements",
  schedules: "Schedules",
  responses: "Responses",
  "profile-views": "Profile views",
  refs: "Refs",
  chats: "Chats",
  messages: "Messages",
  "message-images": "Images in chats",
  links: "Saved pages",
  files: "Uploaded files",
};

const BUSY_TEXT: Record<Busy, string> = {
  run: "the run collecting your leads' activity",
  writer: "Claude finishing a proposal",
  chat: "Claude finishing an answer in a chat",
};

const ORDER: Busy[] = ["run", "writer", "chat"];

export function waitingSentence(on: Busy[]): string {
  const named = ORDER.filter((busy) => on.includes(busy)).map((busy) => BUSY_TEXT[busy]);
  return `Waiting for ${joinAnd(named)} to finish first.`;
}

/** The status line of the move screen; `failed` shows as a callout instead. */
export function statusLine(status: MoveStatus): string {
  switch (status.state) {
    case "waiting":
      return waitingSentence(status.on);
    case "copying":
      return "Copying your data on this computer.";
    case "sending":
      return `Sending ${TABLE_LABELS[status.table].toLowerCase()} · ${englishNumber(status.sent)} of ${englishNumber(status.total)}`;
    case "checking":
      return `Checking ${TABLE_LABELS[status.table].toLowerCase()} arrived.`;
    case "done":
      return "Done. Opening Quorvel.";
    default:
      return "Starting.";
  }
}

/** How full the sending bar is, 0 to 1; nothing to send shows it full. */
export function sendingShare(sent: number, total: number): number {
  if (total <= 0) return 1;
  return Math.min(sent / total, 1);
}

export function leftOut(move: MoveReport): string[] {
  return move.tables
    .filter((report) => report.skipped.length > 0)
    .map((report) => `${TABLE_LABELS[report.table]}: ${report.skipped.length} · ${report.skipped[0].reason}`);
}
