import type { Channel, Listed, Metrics, PublicationMetrics } from "../../ipc/generated";
import { dayHeading, dayText, sameTimeOn, startOfDay } from "../../lib/days";
import { farEnoughAhead } from "../../lib/moments";

// The rules of the publication lists and the calendar that need no screen.

/** A post's title is its first non-empty line; the rest are the other non-empty lines joined by blanks. */
export function titleOf(content: string): { title: string; rest: string } {
  const lines = content
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line.length > 0);
  return { title: lines[0] ?? "", rest: lines.slice(1).join(" ") };
}

export const EMPTY_TITLE = "Empty draft";

export function shownTitle(content: string): string {
  return titleOf(content).title || EMPTY_TITLE;
}

/** Up to three of a post's channels as faces, and how many others follow as "+N". */
export function channelFaces(ids: readonly string[], known: readonly Channel[]): { faces: { id: string; channel: Channel | null }[]; more: number } {
  const faces = ids.slice(0, 3).map((id) => ({ id, channel: known.find((c) => c.platformId === id) ?? null }));
  return { faces, more: Math.max(0, ids.length - faces.length) };
}

export type DayGroup<R> = { key: string; heading: string; rows: R[] };

/** Rows in the order given, grouped by the local day of their time, groups in order of first appearance. */
export function groupByDay<R>(rows: readonly R[], at: (row: R) => number | null, now: Date, locale?: string): DayGroup<R>[] {
  const groups = new Map<string, DayGroup<R>>();
  for (const row of rows) {
    const time = at(row);
    const key = time === null ? "none" : dayText(new Date(time));
    let group = groups.get(key);
    if (!group) {
      group = { key, heading: time === null ? "No time" : dayHeading(startOfDay(time), now, locale), rows: [] };
      groups.set(key, group);
    }
    group.rows.push(row);
  }
  return [...groups.values()];
}

export type RowTime = { at: number; clock: boolean; tooltip: "Last changed " | "Goes out " | "Went out " };

/** Which time a row shows: a draft its last change as a date, others the hour they go or went out. */
export function rowTime(row: Pick<Listed, "status" | "scheduledAt" | "updatedAt">): RowTime {
  if (row.status === "draft" || row.scheduledAt === null) return { at: row.updatedAt, clock: false, tooltip: "Last changed " };
  return { at: row.scheduledAt, clock: true, tooltip: row.status === "scheduled" ? "Goes out " : "Went out " };
}

export type Figures = { impressions: number | null; reactions: number | null; comments: number | null };

/** Each figure summed over the channels that reported it; none when no channel did. */
export function sumFigures(metrics: PublicationMetrics): Figures {
  const sum = (pick: (m: Metrics) => number | null) => {
    let total: number | null = null;
    for (const post of metrics.posts) {
      const value = post.metrics ? pick(post.metrics) : null;
      if (value !== null) total = (total ?? 0) + value;
    }
    return total;
  };
  return { impressions: sum((m) => m.impressions), reactions: sum((m) => m.reactions), comments: sum((m) => m.comments) };
}

/** A day's chips sorted by time (those without one last); a month cell keeps three and counts the rest. */
export function dayChips<R extends Pick<Listed, "scheduledAt">>(rows: readonly R[], most: number | null): { chips: R[]; more: number } {
  const sorted = [...rows].sort((a, b) => (a.scheduledAt ?? Infinity) - (b.scheduledAt ?? Infinity));
  if (most === null || sorted.length <= most) return { chips: sorted, more: 0 };
  return { chips: sorted.slice(0, most), more: sorted.length - most };
}

export const TOO_SOON = "That time has passed: pick a day ahead.";

export type Drop = { kind: "same" } | { kind: "past" } | { kind: "move"; at: number };

/** Where a chip dropped on a day goes: that day at the chip's hour and minute, if far enough ahead. */
export function dropOn(day: Date, scheduledAt: number, now: number): Drop {
  const moved = sameTimeOn(day, scheduledAt).getTime();
  if (dayText(day) === dayText(new Date(scheduledAt))) return { kind: "same" };
  if (!farEnoughAhead(moved, now)) return { kind: "past" };
  return { kind: "move", at: moved };
}
