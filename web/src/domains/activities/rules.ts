// The rules of the activity and proposal blocks that need no screen: the engagement draft, what it
// sends, the revise draft for the agent, reaction shares and the words of schedules and engagements.
import type { Activity, Engage, Engagement, EngagementsSource, Importance, Proposal, Reaction, Schedule } from "../../ipc/generated";
import { leadName, shortDate } from "../../lib/format";

export const REACTIONS: readonly { value: Reaction; label: string }[] = [
  { value: "like", label: "Like" },
  { value: "celebrate", label: "Celebrate" },
  { value: "support", label: "Support" },
  { value: "love", label: "Love" },
  { value: "insightful", label: "Insightful" },
  { value: "funny", label: "Funny" },
];

export function reactionLabel(reaction: Reaction): string {
  return REACTIONS.find((r) => r.value === reaction)?.label ?? reaction;
}

export const IMPORTANCE_LABELS: Record<Importance, string> = { high: "High", medium: "Medium", low: "Low" };

/** What one proposal view would send: a blank comment sends none. */
export type Draft = { reaction: Reaction | null; repost: boolean; comment: string; choiceId: string | null };

export function pickedChoice(proposal: Proposal) {
  return proposal.choices.find((c) => c.pick) ?? null;
}

export function draftFrom(proposal: Proposal): Draft {
  const picked = pickedChoice(proposal);
  const choiceId = picked?.id ?? null;
  const text = picked?.text ?? "";
  const suggestion = proposal.suggestion;
  if (proposal.kind === "reply" || suggestion === null) return { reaction: null, repost: false, comment: text, choiceId };
  return {
    reaction: suggestion.reaction,
    repost: suggestion.action === "repost",
    comment: suggestion.action === "comment" ? text : "",
    choiceId,
  };
}

/** A draft held for one version of a proposal; a rewritten proposal starts a fresh one. */
export type HeldDraft = { proposalId: string; updatedAt: number; draft: Draft };

export function heldFor(held: HeldDraft | null, proposal: Proposal): HeldDraft {
  if (held && held.proposalId === proposal.id && held.updatedAt === proposal.updatedAt) return held;
  return { proposalId: proposal.id, updatedAt: proposal.updatedAt, draft: draftFrom(proposal) };
}

/** The engagement a draft sends, or null when it holds nothing to send. */
export function engageOf(draft: Draft): Engage | null {
  const comment = draft.comment.trim().length > 0 ? draft.comment : null;
  if (draft.reaction === null && !draft.repost && comment === null) return null;
  return { reaction: draft.reaction, repost: draft.repost, comment };
}

/** The text the agent's new chat starts with when a proposal is to be revised. */
export function reviseDraft(proposal: Proposal, activity: Activity, locale?: string): string {
  const what = proposal.kind === "reply" ? "suggested replies to" : "suggested comments on";
  const kind = activity.kind === "comment" ? "comment" : "post";
  const when = activity.occurredAt === null ? "" : ` from ${shortDate(activity.occurredAt, locale)}`;
  return `Let's revise the ${what} ${displayName(activity)}'s ${kind}${when}. `;
}

export function displayName(activity: Pick<Activity, "leadName" | "leadUrl">): string {
  return leadName(activity.leadName, activity.leadUrl);
}

/** A part of all reactions as a whole percent, "<1%" for a part that rounds to nothing. */
export function share(count: number, total: number): string {
  if (total <= 0) return "0%";
  const percent = Math.round((count / total) * 100);
  return percent === 0 && count > 0 ? "<1%" : `${percent}%`;
}

/** The verb of the header line: a post with a target is a repost. */
export function verbOf(activity: Pick<Activity, "kind" | "target">): string {
  if (activity.kind === "comment") return "commented";
  if (activity.kind === "reaction") return "reacted";
  return activity.target ? "reposted" : "posted";
}

/** The post a button opens: the one commented on or reposted, else the activity itself. */
export function postUrl(activity: Pick<Activity, "kind" | "target" | "url">): string {
  return activity.target ? activity.target.url : activity.url;
}

export function plural(n: number, word: string): string {
  return `${n} ${n === 1 ? word : `${word}s`}`;
}

/** The reaction kinds shown beside the total: the three most given. */
export function topKinds<K extends { count: number }>(kinds: K[]): K[] {
  return [...kinds].sort((a, b) => b.count - a.count).slice(0, 3);
}

/**
 * The rows shown in "Scheduled" while a send is on its way: the reaction, the repost and the
 * trimmed comment, each marked as going out now or queued, until the re-read brings the real ones.
 */
export type PendingPart = { key: string; part: "reaction" | "repost" | "comment"; words: string; reaction: Reaction | null; status: "Sending now…" | "Queued" };

export function pendingParts(engage: Engage, now: boolean): PendingPart[] {
  const status = now ? "Sending now…" : "Queued";
  const parts: PendingPart[] = [];
  if (engage.reaction) parts.push({ key: "reaction", part: "reaction", words: `Reacts with ${reactionLabel(engage.reaction)}`, reaction: engage.reaction, status });
  if (engage.repost) parts.push({ key: "repost", part: "repost", words: "Reposts it", reaction: null, status });
  const comment = engage.comment?.trim() ?? "";
  if (comment.length > 0) parts.push({ key: "comment", part: "comment", words: comment, reaction: null, status });
  return parts;
}

export function scheduleWords(schedule: Schedule): string {
  if (schedule.part === "reaction") return `Reacts with ${reactionLabel(schedule.reaction)}`;
  if (schedule.part === "repost") return "Reposts it";
  return schedule.text;
}

export function engagementWords(engagement: Engagement): string {
  if (engagement.part === "reaction") return `Reacted with ${reactionLabel(engagement.reaction)}`;
  if (engagement.part === "repost") return "Reposted it";
  return engagement.text;
}

export const SOURCES: Record<EngagementsSource, string> = {
  schedule: "by Quorvel",
  extension: "by you, seen by the extension",
  claude: "by you, as you told Quorvel",
  manual: "by you, recorded in Quorvel",
};

export const PROPOSAL_STATUS: Record<Proposal["status"], string> = {
  writing: "Being written",
  written: "Written",
  failed: "Failed",
  cancelled: "Cancelled",
};

/** The figures after an attempt's outcome: model, turns, seconds and cost, each when known. */
export function attemptFacts(model: string | null, end: { turns: number | null; durationMs: number | null; costUsd: number | null } | null): string[] {
  const facts: string[] = [];
  if (model) facts.push(model);
  if (end?.turns !== null && end?.turns !== undefined) facts.push(end.turns === 1 ? "1 turn" : `${end.turns} turns`);
  if (end?.durationMs !== null && end?.durationMs !== undefined) facts.push(`${Math.round(end.durationMs / 1000)} s`);
  if (end?.costUsd !== null && end?.costUsd !== undefined) facts.push(`$${end.costUsd.toFixed(2)}`);
  return facts;
}
