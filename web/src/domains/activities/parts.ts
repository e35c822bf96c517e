// Small rules of the review cards that need no screen.
import type { Activity, Importance, Schedule } from "../../ipc/generated";
import { verbOf } from "./rules";

/** A card's schedules that still count: every one but the cancelled. */
export function openSchedules(schedules: readonly Schedule[]): Schedule[] {
  return schedules.filter((schedule) => schedule.status !== "cancelled");
}

/** A row's kind word, "Posted", "Commented" or "Reposted". */
export function kindWord(activity: Pick<Activity, "kind" | "target">): string {
  const verb = verbOf(activity);
  return verb[0].toUpperCase() + verb.slice(1);
}

/** A row's one line: the activity's text, else its target's, white space collapsed. */
export function rowText(activity: Pick<Activity, "text" | "target">): string {
  const text = activity.text?.trim() ? activity.text : (activity.target?.text ?? "");
  return text.replace(/\s+/g, " ").trim();
}

export const IMPORTANCE_DOT: Record<Importance, string> = { high: "bg-ink", medium: "bg-mute", low: "bg-faint" };
