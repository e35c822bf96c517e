// What the Analytics page says and draws, worked out from the back end's answer alone.
import type { Analytics, AnalyticsDay, Stage, StageMoveCount, Tiers, Week } from "../../ipc/generated";
import { number, shortDate } from "../../lib/format";
import { flowOf, type StagedNode } from "../../components/charts/flow";
import type { FlowProps, Slice } from "../../components/charts/types";
import { leadsCount, STAGE_WORDS, STAGES, TIER_WORDS, TIERS } from "../leads/words";

export const DAYS = 30;

export const COLOURS = {
  accent: "var(--c-accent)",
  amber: "var(--c-warning)",
  grey: "var(--c-mute)",
  faint: "var(--c-faint)",
  red: "var(--c-danger)",
} as const;

/** The rounded percentage of a part in a whole; unknown when the whole is 0. */
export function share(part: number, whole: number): number | null {
  return whole === 0 ? null : Math.round((part / whole) * 100);
}

export function percent(value: number | null): string {
  return value === null ? "–" : `${value}%`;
}

/** A tile's value: grouped digits, or "–" when unknown. */
export function figure(value: number | null, locale?: string): string {
  return value === null ? "–" : number(value, locale);
}

export type Tile = { label: string; value: number | null; under?: string };

// Leads by tier.

export function tierTotal(tiers: Tiers): number {
  return TIERS.reduce((sum, tier) => sum + tiers[tier], 0);
}

export function tierHelp(tiers: Tiers, locale?: string): string {
  const total = tierTotal(tiers);
  if (total === 0) return "You have no leads on your list yet.";
  const unchecked = tiers.fresh === 0 ? "" : tiers.fresh === 1 ? " 1 hasn't been checked yet." : ` ${number(tiers.fresh, locale)} haven't been checked yet.`;
  return `Of the ${leadsCount(total, locale)} on your list, ${number(tiers.active, locale)} posted in the last 14 days.${unchecked}`;
}

const TIER_COLOURS = { fresh: COLOURS.amber, active: COLOURS.accent, quiet: COLOURS.grey, dormant: COLOURS.faint };

export function tierRing(tiers: Tiers, locale?: string) {
  const total = tierTotal(tiers);
  const slices: Slice[] = TIERS.map((tier) => ({ name: TIER_WORDS[tier].name, colour: TIER_COLOURS[tier], value: tiers[tier], detail: TIER_WORDS[tier].detail }));
  return {
    label: `Leads by tier: ${number(tiers.active, locale)} of ${number(total, locale)} active`,
    slices,
    figure: percent(share(tiers.active, total)),
    caption: "active",
  };
}

// Leads who responded.

export function respondedHelp({ commented, responded }: Analytics["leads"]["comments"], locale?: string): string {
  if (commented === 0) return `You haven't commented on any lead in the last ${DAYS} days, so no lead has had a comment to respond to yet.`;
  return `You commented on ${leadsCount(commented, locale)} in the last ${DAYS} days. ${number(responded, locale)} of them liked or replied to your comment.`;
}

export function respondedRing({ commented, responded }: Analytics["leads"]["comments"], locale?: string) {
  const slices: Slice[] = [
    { name: "Responded", colour: COLOURS.accent, value: responded, detail: "Liked or replied to at least one of your comments" },
    { name: "No response", colour: COLOURS.grey, value: Math.max(0, commented - responded), detail: "No like or reply from them that Quorvel has seen" },
  ];
  return {
    label: `Leads who responded: ${number(responded, locale)} of ${number(commented, locale)}`,
    slices,
    figure: percent(share(responded, commented)),
    caption: "responded",
  };
}

// From your list to a response.

export function funnelFlow({ listed, active, engaged, responded }: Analytics["leads"]["funnel"]): FlowProps {
  const on = (key: string, name: string, column: number): StagedNode => ({ key, name, column, colour: COLOURS.accent });
  const off = (key: string, name: string, column: number): StagedNode => ({ key, name, column, colour: COLOURS.faint });
  const rest = (whole: number, part: number) => Math.max(0, whole - part);
  return flowOf(
    "Your leads from your list to a response",
    ["Your list", "Their activity", "Your engagement", "Their response"],
    [
      on("listed", "On your list", 0),
      on("active", "Had an activity", 1),
      off("inactive", "No activity", 1),
      on("engaged", "Engaged", 2),
      off("unengaged", "Not engaged", 2),
      on("responded", "Responded", 3),
      off("unanswered", "No response", 3),
    ],
    [
      { from: "listed", to: "active", value: active },
      { from: "listed", to: "inactive", value: rest(listed, active) },
      { from: "active", to: "engaged", value: engaged },
      { from: "active", to: "unengaged", value: rest(active, engaged) },
      { from: "engaged", to: "responded", value: responded },
      { from: "engaged", to: "unanswered", value: rest(engaged, responded) },
    ],
  );
}

// List growth.

export function growthTiles(listed: number, weeks: Week[]): Tile[] {
  const current = weeks.length > 0 ? weeks[weeks.length - 1] : null;
  const full = weeks.slice(0, -1);
  const average = full.length === 0 ? null : Math.round(full.reduce((sum, week) => sum + week.added, 0) / full.length);
  return [
    { label: "On your list", value: listed, under: "today" },
    { label: "Added this week", value: current?.added ?? null, under: "since Sunday" },
    { label: "Removed this week", value: current?.removed ?? null, under: "since Sunday" },
    {
      label: "Added a week, on average",
      value: average,
      under: full.length === 0 ? "after a full week" : `over ${full.length} ${full.length === 1 ? "full week" : "full weeks"}`,
    },
  ];
}

export function growthColumns(weeks: Week[], locale?: string) {
  return {
    label: "Leads added and removed each week",
    labels: weeks.map((week) => `Week of ${shortDate(week.start, locale)}`),
    series: [
      { key: "added", name: "Added", colour: COLOURS.accent, values: weeks.map((week) => week.added) },
      { key: "removed", name: "Removed", colour: COLOURS.red, values: weeks.map((week) => week.removed), below: true },
    ],
  };
}

// Where your leads moved.

function sum(moves: StageMoveCount[]): number {
  return moves.reduce((total, move) => total + move.leads, 0);
}

export function splitMoves(moves: StageMoveCount[]): { moved: StageMoveCount[]; stayed: StageMoveCount[] } {
  const counted = moves.filter((move) => move.leads > 0);
  return { moved: counted.filter((move) => move.fromStage !== move.toStage), stayed: counted.filter((move) => move.fromStage === move.toStage) };
}

export function movesHelp(moves: StageMoveCount[], locale?: string): string {
  const { moved, stayed } = splitMoves(moves);
  if (moved.length === 0 && stayed.length === 0) return "None of your leads has a stage yet.";
  const n = sum(moved) + sum(stayed);
  const lead = n === 1 ? "lead" : "leads";
  if (moved.length === 0) return `None of your ${number(n, locale)} ${lead} changed stage in the last ${DAYS} days.`;
  return `${number(sum(moved), locale)} of your ${number(n, locale)} ${lead} changed stage in the last ${DAYS} days; ${number(sum(stayed), locale)} stayed.`;
}

const STAGE_COLOURS: Record<Stage, string> = {
  new: COLOURS.faint,
  abandoned: COLOURS.faint,
  warming: COLOURS.amber,
  warm: COLOURS.amber,
  invited: COLOURS.accent,
  connected: COLOURS.accent,
  messaged: COLOURS.accent,
  converted: COLOURS.accent,
  cold: COLOURS.grey,
};

/** One band per move that changed stage; nothing to draw (no links) when none did. */
export function movesFlow(moves: StageMoveCount[]): FlowProps {
  const { moved } = splitMoves(moves);
  const then = (stage: Stage | null) => `then:${stage ?? ""}`;
  const nodes: StagedNode[] = [
    { key: then(null), name: "No stage yet", colour: COLOURS.faint, column: 0 },
    ...STAGES.map((stage): StagedNode => ({ key: then(stage), name: STAGE_WORDS[stage].label, colour: STAGE_COLOURS[stage], column: 0 })),
    ...STAGES.map((stage): StagedNode => ({ key: `now:${stage}`, name: STAGE_WORDS[stage].label, colour: STAGE_COLOURS[stage], column: 1 })),
  ];
  const links = moved.map((move) => ({ from: then(move.fromStage), to: `now:${move.toStage}`, value: move.leads }));
  return flowOf("Your leads' stages when the days began and now", ["Then", "Now"], nodes, links);
}

// Today and the last 30 days.

type Counts = Pick<AnalyticsDay, "collected" | "proposed" | "commented" | "engaged" | "scheduled" | "skipped" | "toReview">;

export function dayTiles(day: Counts, locale?: string): Tile[] {
  const of = (value: number) => {
    const part = share(value, day.proposed);
    return part === null ? undefined : `${number(part, locale)}% of them`;
  };
  return [
    { label: "Collected", value: day.collected },
    { label: "Commented", value: day.commented, under: of(day.commented) },
    { label: "Reacted or reposted", value: day.engaged, under: of(day.engaged) },
    { label: "Scheduled", value: day.scheduled, under: of(day.scheduled) },
    { label: "Skipped", value: day.skipped, under: of(day.skipped) },
    { label: "To review", value: day.toReview, under: of(day.toReview) },
  ];
}

export function sumDays(days: AnalyticsDay[]): Counts {
  const total: Counts = { collected: 0, proposed: 0, commented: 0, engaged: 0, scheduled: 0, skipped: 0, toReview: 0 };
  for (const day of days) for (const key of Object.keys(total) as (keyof Counts)[]) total[key] += day[key];
  return total;
}

export function daySeries(days: AnalyticsDay[], locale?: string) {
  return {
    label: `Activities collected a day over the last ${DAYS} days, against those commented on and skipped`,
    labels: days.map((day) => shortDate(day.date, locale)),
    series: [
      { key: "collected", name: "Collected", colour: COLOURS.accent, values: days.map((day) => day.collected), look: "area" as const },
      { key: "commented", name: "Commented", colour: COLOURS.amber, values: days.map((day) => day.commented), look: "line" as const },
      { key: "skipped", name: "Skipped", colour: COLOURS.red, values: days.map((day) => day.skipped), look: "line" as const },
    ],
  };
}
