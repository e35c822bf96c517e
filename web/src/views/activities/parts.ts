// Small rules of the review cards that need no screen.
import type { Activity, Engage, Importance, Schedule } from "../../ipc/generated";

export type GoingOut = { part: "reaction" | "repost" | "comment"; text: string | null; now: boolean };

/** The parts a send puts out, in the order they go: the reaction, the repost, the comment trimmed. */
export function goingOut(engage: Engage, now: boolean): GoingOut[] {
  const parts: GoingOut[] = [];
  if (engage.reaction !== null) parts.push({ part: "reaction", text: engage.reaction, now });
  if (engage.repost) parts.push({ part: "repost", text: null, now });
  const comment = engage.comment?.trim() ?? "";
  if (comment.length > 0) parts.push({ part: "comment", text: comment, now });
  return parts;
}

/** A card's schedules that still count: every one but the cancelled. */
export function openSchedules(schedules: readonly Schedule[]): Schedule[] {
  return schedules.filter((schedule) => schedule.status !== "cancelled");
}

/** A row's kind word: a post with a target is a repost. */
export function kindWord(activity: Pick<Activity, "kind" | "target">): string {
  if (activity.kind === "comment") return "Commented";
  if (activity.kind === "post" && activity.target !== null) return "Reposted";
  if (activity.kind === "reaction") return "Reacted";
  return "Posted";
}

/** A row's one line: the activity's text, else its target's, white space collapsed. */
export function rowText(activity: Pick<Activity, "text" | "target">): string {
  const text = activity.text?.trim() ? activity.text : (activity.target?.text ?? "");
  return text.replace(/\s+/g, " ").trim();
}

export const IMPORTANCE_DOT: Record<Importance, string> = { high: "bg-ink", medium: "bg-mute", low: "bg-faint" };
