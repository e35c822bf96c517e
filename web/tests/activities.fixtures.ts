// Review cards as the back end answers them, typed by the generated schemas.
import type { Activity, ActivityCard, Attempt, Engagement, Image, Proposal, Schedule, Transcript } from "../src/ipc/generated";

const HOUR = 3_600_000;

export function activity(id: string, over: Partial<Activity> = {}): Activity {
  return {
    id,
    leadId: `lead-${id}`,
    leadName: "Ann Lee",
    leadUrl: "https://www.linkedin.com/in/ann-lee",
    leadPicture: null,
    leadStage: null,
    leadTags: [],
    kind: "post",
    url: `https://www.linkedin.com/feed/update/urn:li:activity:${id}`,
    text: `Post ${id}: we cut onboarding from two weeks to two days.`,
    occurredAt: Date.now() - 3 * HOUR,
    target: null,
    media: { images: [], card: null },
    summary: null,
    importance: "high",
    tags: [],
    engagement: null,
    createdAt: Date.now() - 2 * HOUR,
    settledAt: null,
    snoozedUntil: null,
    archivedAt: null,
    proposalId: `p-${id}`,
    proposalStatus: "written",
    ...over,
  };
}

export function proposal(activityId: string, over: Partial<Proposal> = {}): Proposal {
  return {
    id: `p-${activityId}`,
    activityId,
    kind: "comment",
    status: "written",
    choices: [
      { id: "c1", position: 0, text: "Two days is remarkable.", reason: "Praises the result", pick: false },
      { id: "c2", position: 1, text: "What did you drop to get there?", reason: "Asks what they learnt", pick: true },
    ],
    suggestion: { reaction: "insightful", action: "comment", reason: "They share a hard-won number." },
    error: null,
    createdAt: 1,
    updatedAt: 100,
    ...over,
  };
}

export function card(id: string, over: Partial<ActivityCard> = {}): ActivityCard {
  const a = activity(id);
  return { activity: a, proposal: proposal(id), schedules: [], engagements: [], responses: [], ...over };
}

export function commentSchedule(id: string, over: Partial<Omit<Extract<Schedule, { part: "comment" }>, "part">> = {}): Schedule {
  return {
    part: "comment",
    text: "What did you drop to get there?",
    id,
    proposalId: "p-a1",
    dueAt: Date.now() + HOUR,
    status: "scheduled",
    engagementId: null,
    error: null,
    createdAt: 1,
    updatedAt: Date.now() - HOUR,
    ...over,
  };
}

export function reactionEngagement(id: string, undoneAt: number | null = null): Engagement {
  return { part: "reaction", reaction: "love", id, activityId: "a1", linkedinUrn: null, source: "extension", madeAt: Date.now() - HOUR, undoneAt, createdAt: 1 };
}

export function images(n: number): Image[] {
  return Array.from({ length: n }, (_, i) => ({ kind: i === 0 ? "video" : "photo", url: `data:image/svg+xml,${encodeURIComponent(`<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40"><rect width="40" height="40" fill="#${(i + 3).toString(16).repeat(6)}"/></svg>`)}`, width: 40, height: 40 }));
}

export function attempt(outcome: Attempt["outcome"], reason: string | null = null): Attempt {
  return {
    outcome,
    reason,
    model: "claude-opus",
    steps: [
      { kind: "thinking", text: "Their post is about onboarding." },
      { kind: "tool", name: "get_lead_notes", input: { leadId: "lead-a1" }, output: "[]", failed: false },
      { kind: "tool", name: "read_page", input: { url: "x" }, output: "not json", failed: true },
    ],
    end: { answer: { choices: [{ text: "Two days is remarkable." }] }, error: null, costUsd: 0.042, durationMs: 8_400, turns: 3 },
    messages: [],
  };
}

export function transcript(attempts: Attempt[]): Transcript {
  return { system: "You write LinkedIn comments.", prompt: "Write **three** comments.", images: [], schema: { type: "object" }, tools: ["get_lead_notes", "read_page"], folders: [], attempts };
}
