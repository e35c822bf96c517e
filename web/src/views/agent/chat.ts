// The rules of the agent's panel that need no screen: the width, reading a chat again, the list's
// days, and what an attachment card or a compaction says.
import type { Attachment, Chat, ChatChanges, ChatSince, ChatView, Message } from "../../ipc/generated";
import { compactNumber } from "../../lib/format";

export const DEFAULT_WIDTH = 416;
export const NARROWEST = 320;
export const WIDEST = 800;

/** The panel's width for a stored value on a window this wide: 60% of it at most, never under 320. */
export function clampWidth(stored: number | null, windowWidth: number): number {
  const wanted = stored !== null && Number.isFinite(stored) && stored > 0 ? stored : DEFAULT_WIDTH;
  const upper = Math.min(WIDEST, Math.max(NARROWEST, Math.floor(windowWidth * 0.6)));
  return Math.round(Math.min(Math.max(wanted, NARROWEST), upper));
}

/** The stored width as text: a number when it reads as one, else nothing. */
export function storedWidth(raw: string | null): number | null {
  if (raw === null || raw.trim() === "") return null;
  const n = Number(raw);
  return Number.isFinite(n) ? n : null;
}

/** What to ask for on the next read: messages after the last one held, and those still running. */
export function sinceOf(view: ChatView): ChatSince {
  const last = view.messages[view.messages.length - 1];
  return {
    after: last ? last.id : null,
    refresh: view.messages.filter((m) => m.toolStatus === "running").map((m) => m.id),
  };
}

/** Held messages whose ids come back are replaced in place; new ones are appended in order. */
export function mergeChanges(view: ChatView, changes: ChatChanges): ChatView {
  const fresh = new Map(changes.messages.map((m) => [m.id, m]));
  const messages: Message[] = view.messages.map((m) => {
    const copy = fresh.get(m.id);
    if (copy) fresh.delete(m.id);
    return copy ?? m;
  });
  for (const m of changes.messages) if (fresh.has(m.id)) messages.push(m);
  return { chat: changes.chat, messages, answering: changes.answering };
}

export type DayGroup = { heading: string; chats: Chat[] };

function dayKey(at: Date): string {
  return `${at.getFullYear()}-${at.getMonth()}-${at.getDate()}`;
}

export function dayHeading(at: number, now: Date, locale?: string): string {
  const day = new Date(at);
  if (dayKey(day) === dayKey(now)) return "Today";
  const yesterday = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1);
  if (dayKey(day) === dayKey(yesterday)) return "Yesterday";
  return new Intl.DateTimeFormat(locale, { weekday: "short", month: "short", day: "numeric" }).format(day);
}

/** Chats in the order given, grouped by the local day of their last change, groups in order of first appearance. */
export function groupByDay(chats: Chat[], now: Date, locale?: string): DayGroup[] {
  const groups = new Map<string, DayGroup>();
  for (const chat of chats) {
    const key = dayKey(new Date(chat.updatedAt));
    let group = groups.get(key);
    if (!group) {
      group = { heading: dayHeading(chat.updatedAt, now, locale), chats: [] };
      groups.set(key, group);
    }
    group.chats.push(chat);
  }
  return [...groups.values()];
}

/** "· 12.3k → 4k tokens" under a compaction, when its counts are known. */
export function compactionLine(compacted: Message["compacted"], locale?: string): string | null {
  if (!compacted) return null;
  const n = (value: number) => compactNumber(value, locale).toLowerCase();
  return `· ${n(compacted.before)} → ${n(compacted.after)} tokens`;
}

const POST_LABELS: Record<string, string> = {
  draft: "Draft",
  scheduled: "Scheduled",
  pending: "Going out",
  processing: "Going out",
  published: "Published",
  "partially-published": "Partly published",
  failed: "Failed",
};

const KIND_LABELS: Record<string, string> = {
  lead: "Lead",
  asset: "Library file",
  channel: "Channel",
  member: "Member",
  setting: "Setting",
  strategy: "Strategy",
};

// An idea's body loses its Markdown marks and its library pictures before its first line is its title.
function plainIdea(body: string): string {
  return body
    .replace(/!\[[^\]]*\]\(asset:[^)]*\)/g, "")
    .replace(/\[([^\]]*)\]\([^)]*\)/g, "$1")
    .replace(/^\s{0,3}(#{1,6}\s+|>\s?|[-*+]\s+|\d+[.)]\s+)/gm, "")
    .replace(/(\*\*|__|~~|`|\*|_)/g, "");
}

function cut(line: string, most = 60): string {
  if (line.length <= most) return line;
  const head = line.slice(0, most);
  // A cut that falls on a space keeps the whole word before it.
  if (line[most] === " ") return `${head.trimEnd()}…`;
  const space = head.lastIndexOf(" ");
  return `${(space > 0 ? head.slice(0, space) : head).trimEnd()}…`;
}

export type Card = { label: string; title: string; preview: string };

export function attachmentCard(a: Attachment): Card {
  const text = a.kind === "idea" ? plainIdea(a.body) : a.kind === "publication" ? a.content : a.title;
  const lines = text.split(/\r?\n/).map((l) => l.trim());
  const first = lines.findIndex((l) => l.length > 0);
  const label = a.kind === "idea" ? "Idea" : a.kind === "publication" ? POST_LABELS[a.status] : KIND_LABELS[a.kind];
  const untitled = a.kind === "idea" ? "Untitled idea" : a.kind === "publication" ? "Untitled post" : "";
  const title = first < 0 ? untitled : cut(lines[first]);
  const rest = first < 0 ? [] : lines.slice(first + 1).filter((l) => l.length > 0);
  return { label, title, preview: rest.join(" ") };
}

