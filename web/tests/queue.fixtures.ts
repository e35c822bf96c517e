// Records of the review queue as the back end answers them, typed by the generated schemas.
import type { Activity, ActivityCard, Lead, Proposal, ProposalCard, Schedule } from "../src/ipc/generated";
import type { Status } from "../src/api/status";
import { sampleStatus } from "./fixtures";

const HOUR = 3_600_000;

export function activity(id: string, more: Partial<Activity> = {}): Activity {
  return {
    id,
    leadId: `lead-${id}`,
    leadName: `Lead ${id.toUpperCase()}`,
    leadUrl: `https://www.linkedin.com/in/lead-${id}`,
    leadPicture: null,
    leadStage: null,
    leadTags: [],
    kind: "post",
    url: `https://www.linkedin.com/feed/update/urn:li:activity:${id}`,
    text: `The post of ${id}`,
    occurredAt: Date.now() - 2 * HOUR,
    target: null,
    media: { images: [], card: null },
    summary: null,
    importance: "medium",
    tags: [],
    engagement: null,
    createdAt: Date.now() - HOUR,
    settledAt: null,
    snoozedUntil: null,
    archivedAt: null,
    proposalId: `p-${id}`,
    proposalStatus: "written",
    ...more,
  };
}

export function proposal(activityId: string, more: Partial<Proposal> = {}): Proposal {
  return {
    id: `p-${activityId}`,
    activityId,
    kind: "comment",
    status: "written",
    choices: [
      { id: `c1-${activityId}`, position: 0, text: `Well said, ${activityId}.`, reason: "Warm and short.", pick: true },
      { id: `c2-${activityId}`, position: 1, text: "Thanks for sharing.", reason: "Plain.", pick: false },
    ],
    suggestion: { reaction: "like", action: "comment", reason: "It fits your pillars." },
    error: null,
    createdAt: 1_000,
    updatedAt: 2_000,
    ...more,
  };
}

export function card(id: string, more: Partial<ActivityCard> = {}): ActivityCard {
  return { activity: activity(id), proposal: proposal(id), schedules: [], engagements: [], responses: [], ...more };
}

export function proposalCard(id: string, status: Proposal["status"], more: Partial<Proposal> = {}): ProposalCard {
  return { proposal: proposal(id, { status, ...more }), activity: activity(id, { proposalStatus: status }) };
}

export function schedule(id: string, status: Schedule["status"], more: Partial<Extract<Schedule, { part: "comment" }>> = {}): Schedule {
  return { part: "comment", text: `Comment ${id}`, id, proposalId: "p", dueAt: Date.now() + HOUR, status, engagementId: null, error: null, createdAt: 1, updatedAt: 2, ...more };
}

export function lead(id: string, name: string | null): Lead {
  return {
    id,
    ownerId: "u-ada",
    linkedinUrl: `https://www.linkedin.com/in/${id}`,
    name,
    pictureUrl: null,
    headline: null,
    location: null,
    createdAt: 1,
    removedAt: null,
    archivedAt: null,
    tagIds: [],
    companyTagIds: [],
    stage: null,
  };
}

/** A status with an Apify token and leads, so that no banner shows. */
export function queueStatus(more: Partial<Status> = {}): Status {
  return { ...sampleStatus(), apifyTokenHint: "…abcd", leads: 3, ...more };
}
