// Leads, their counts, profiles and stages as the back end answers them, for the Leads pages.
import type { Counts, Lead, LeadStage, Note, Page, Profile } from "../src/ipc/generated";

const ADDED = Date.UTC(2026, 1, 3, 10, 0);

export const AT_LEADS = {
  "remembered:screen": JSON.stringify("leads"),
  "remembered:pages": JSON.stringify({ leads: "leads", content: "ideas", work: "mine", settings: "account" }),
};

export function lead(id: string, name: string | null, over: Partial<Lead> = {}): Lead {
  return {
    id,
    ownerId: "u-ada",
    linkedinUrl: `https://www.linkedin.com/in/${id}/`,
    name,
    pictureUrl: null,
    headline: name ? `${name}'s headline` : null,
    location: null,
    createdAt: ADDED,
    removedAt: null,
    archivedAt: null,
    tagIds: [],
    companyTagIds: [],
    stage: "new",
    ...over,
  };
}

export function page(leads: Lead[], next: string | null = null, total = leads.length): Page {
  return { leads, total, next };
}

export function counts(over: Partial<Counts> = {}): Counts {
  return {
    all: 12,
    fresh: 2,
    dormant: 3,
    active: { all: 4, high: 1, medium: 1, other: 2 },
    quiet: { all: 3, high: 0, medium: 1, other: 2 },
    ...over,
  };
}

export function note(id: string, text: string, leadId = "l-ann"): Note {
  return { id, leadId, text, createdAt: ADDED };
}

export function profile(of: Lead, over: Partial<Profile> = {}): Profile {
  return {
    lead: of,
    standing: { tier: "active", band: "high", place: 3, of: 120, checkedAt: ADDED, postedAt: ADDED },
    summary: { posts: 4, comments: 2, engaged: 3, yourComments: 2, yourReactions: 1, yourReposts: 0, likes: 1, replies: 1, answered: 1 },
    calendar: { first: "2025-03-01", today: "2026-02-28", days: [{ date: "2026-02-02", posts: 2, comments: 1 }, { date: "2026-02-10", posts: 1, comments: 0 }] },
    importance: { high: 1, medium: 2, low: 1, unjudged: 2 },
    paths: [
      { level: "high", you: "commented", they: "answered", activities: 1 },
      { level: "medium", you: "reacted", they: null, activities: 2 },
      { level: "unjudged", you: "nothing", they: null, activities: 3 },
    ],
    cost: { usd: 0.42, checks: 3 },
    ...over,
  };
}

export function stage(over: Partial<LeadStage> = {}): LeadStage {
  return {
    stage: "warm",
    reason: { rule: "untouched" },
    line: "They replied to your comment and viewed your profile.",
    since: ADDED,
    computedAt: ADDED,
    connections: [],
    marks: [],
    history: [{ fromStage: "new", toStage: "warm", changedAt: ADDED }],
    ...over,
  };
}
