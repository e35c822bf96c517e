// Records as the back end answers them, shared by the unit tests and the scripted back end. Each is
// typed by its generated schema, so a fixture that drifts from the records fails to compile.
import type { Member, Org, Standing, User } from "../src/ipc/generated";
import type { Status } from "../src/api/status";
import type { MoveReport } from "../src/api/move";

export type SignedInStanding = Extract<Standing, { state: "signed-in" }>;

export function sampleUser(): User {
  return { id: "u-ada", email: "ada@example.com", name: "Ada Lovelace", pictureAt: null };
}

/** A member of the sample org, as the member lists answer them. */
export function member(userId: string, name: string, role: Member["role"] = "member"): Member {
  return { userId, email: `${userId}@example.com`, name, pictureAt: null, role, createdAt: 1 };
}

export function sampleOrg(): Org {
  return { id: "o-north", name: "Northwind", role: "admin" };
}

/** The signed-in account, with the sample org chosen or with no org yet. */
export function signedIn(withOrg = true): SignedInStanding {
  const org = sampleOrg();
  return { state: "signed-in", user: sampleUser(), orgs: withOrg ? [org] : [], org: withOrg ? org.id : null };
}

/** The move's report once this computer's data has moved. */
export function moved(): MoveReport {
  return { needed: false, status: { state: "done" }, tables: [] };
}

export function sampleStatus(): Status {
  return {
    running: null,
    recent: [],
    nextRunAt: null,
    schedule: ["08:00", "14:00"],
    autoRun: true,
    apifyTokenHint: null,
    launchAtLogin: false,
    collectComments: true,
    scheduling: true,
    autoReact: false,
    autoRepost: false,
    dailyLimit: null,
    pace: { pausedUntil: null, minGapMinutes: 5, maxGapMinutes: 20, mostADay: null, strikes: 0 },
    advanced: false,
    model: "claude-sonnet-5-5",
    effort: "medium",
    runBudgetCents: 500,
    postsPerLead: 3,
    defaultOwnerId: null,
    zezarirKeyHint: null,
    githubTokenHint: null,
    zezarirPlatform: null,
    mockZezarir: null,
    writing: 1,
    failedWriting: 0,
    queued: 5,
    failed: 3,
    leads: 140,
    toReview: { total: 12, byImportance: { high: 2, medium: 4, low: 6 }, snoozed: 0, archived: 0 },
    version: "2.17.0",
    update: { state: "current" },
    visits: null,
  };
}
