import { z } from "zod";

// Answers are read strictly: an unknown member, a fraction where a whole number belongs or a word
// outside an enumeration all fail the call, so a page and a back end of different versions say so.

export const whole = z.int();
export const millis = z.int();
const text = z.string();

function id<B extends string>(_brand: B) {
  return z.string().min(1).brand<B>();
}

export const UserId = id("UserId");
export const OrgId = id("OrgId");
export const SessionId = id("SessionId");
export const InvitationId = id("InvitationId");
export const RunId = id("RunId");
export type UserId = z.output<typeof UserId>;
export type OrgId = z.output<typeof OrgId>;
export type SessionId = z.output<typeof SessionId>;

export const Role = z.enum(["admin", "member"]);
export type Role = z.output<typeof Role>;

export const User = z.strictObject({ id: UserId, email: text, name: text, pictureAt: millis.nullable() });
export type User = z.output<typeof User>;

export const OrgEntry = z.strictObject({ id: OrgId, name: text, role: Role });
export type OrgEntry = z.output<typeof OrgEntry>;

export const SignedIn = z.strictObject({ user: User, orgs: z.array(OrgEntry), org: OrgId.nullable() });
export type SignedIn = z.output<typeof SignedIn>;

export const Account = z.discriminatedUnion("state", [
  z.strictObject({ state: z.literal("signed-out") }),
  z.strictObject({ state: z.literal("signed-in"), ...SignedIn.shape }),
  z.strictObject({ state: z.literal("unreachable"), reason: text }),
]);
export type Account = z.output<typeof Account>;

export const Invitation = z.strictObject({
  email: text,
  org: z.strictObject({ id: OrgId, name: text }).nullable(),
  role: Role.nullable(),
  hasAccount: z.boolean(),
});
export type Invitation = z.output<typeof Invitation>;

export const Member = z.strictObject({
  userId: UserId,
  email: text,
  name: text,
  pictureAt: millis.nullable(),
  role: Role,
  createdAt: millis,
});
export type Member = z.output<typeof Member>;

export const Session = z.strictObject({
  id: SessionId,
  device: text,
  createdAt: millis,
  usedAt: millis,
  current: z.boolean(),
});
export type Session = z.output<typeof Session>;

export const TABLES = [
  "leads", "blocklist", "tags", "notes", "runs", "scrapes", "usage", "researches", "activities",
  "activity-tags", "proposals", "choices", "transcripts", "engagements", "schedules", "responses",
  "profile-views", "refs", "chats", "messages", "message-images", "links", "files",
] as const;
export const Table = z.enum(TABLES);
export type Table = z.output<typeof Table>;

export const Busy = z.enum(["run", "writer", "chat"]);
export type Busy = z.output<typeof Busy>;

export const MoveStatus = z.discriminatedUnion("state", [
  z.strictObject({ state: z.literal("needed") }),
  z.strictObject({ state: z.literal("waiting"), on: z.array(Busy) }),
  z.strictObject({ state: z.literal("copying") }),
  z.strictObject({ state: z.literal("sending"), table: Table, sent: whole.min(0), total: whole.min(0) }),
  z.strictObject({ state: z.literal("checking"), table: Table }),
  z.strictObject({ state: z.literal("failed"), reason: text }),
  z.strictObject({ state: z.literal("done") }),
]);
export type MoveStatus = z.output<typeof MoveStatus>;

export const TableReport = z.strictObject({
  table: Table,
  total: whole.min(0),
  sent: whole.min(0),
  merged: whole.min(0),
  skipped: z.array(z.strictObject({ id: text, reason: text })),
});
export type TableReport = z.output<typeof TableReport>;

export const Backup = z.strictObject({ needed: z.boolean(), status: MoveStatus, tables: z.array(TableReport) });
export type Backup = z.output<typeof Backup>;

export const UpdateState = z.discriminatedUnion("state", [
  z.strictObject({ state: z.literal("off") }),
  z.strictObject({ state: z.literal("unknown") }),
  z.strictObject({ state: z.literal("current") }),
  z.strictObject({ state: z.literal("downloading"), version: text }),
  z.strictObject({ state: z.literal("ready"), version: text }),
  z.strictObject({ state: z.literal("installing"), version: text }),
]);
export type UpdateState = z.output<typeof UpdateState>;

const Tiers = z.strictObject({ fresh: whole, active: whole, quiet: whole, dormant: whole });

export const Run = z.strictObject({
  id: RunId,
  trigger: z.enum(["scheduled", "manual"]),
  slot: text.nullable(),
  status: z.enum(["running", "succeeded", "partial", "failed"]),
  planned: whole.nullable(),
  plannedTiers: Tiers.nullable(),
  startedAt: millis,
  heardAt: millis.nullable(),
  finishedAt: millis.nullable(),
});
export type Run = z.output<typeof Run>;

export const Level = z.enum(["calm", "near", "over"]);
export type Level = z.output<typeof Level>;

const Span = <T extends z.ZodType>(of: T) => z.strictObject({ day: of, week: of, month: of });
const Counted = z.strictObject({ quorvel: whole, own: whole });

export const Visits = z.strictObject({
  plan: z.enum(["free", "premium", "sales-navigator"]).nullable(),
  profiles: Span(Counted),
  limits: Span(whole.min(1).nullable()),
  levels: z.strictObject({ day: Level, week: Level, month: Level, worst: Level }),
  byKind: z.array(z.strictObject({ source: text, kind: text, day: whole, week: whole, month: whole })),
  days: z.array(z.strictObject({ date: text, quorvel: whole, own: whole })),
  // Not read by the page; its inner shape belongs to the views that will show it.
  engagements: z.strictObject({ day: z.unknown(), week: z.unknown(), month: z.unknown() }),
});
export type Visits = z.output<typeof Visits>;

export const Status = z.strictObject({
  running: Run.nullable(),
  recent: z.array(Run),
  nextRunAt: millis.nullable(),
  schedule: z.array(text),
  autoRun: z.boolean(),
  apifyTokenHint: text.nullable(),
  launchAtLogin: z.boolean(),
  collectComments: z.boolean(),
  scheduling: z.boolean(),
  autoReact: z.boolean(),
  autoRepost: z.boolean(),
  dailyLimit: whole.nullable(),
  pace: z.strictObject({
    pausedUntil: millis.nullable(),
    minGapMinutes: whole,
    maxGapMinutes: whole,
    mostADay: whole.nullable(),
    strikes: whole,
  }),
  advanced: z.boolean(),
  model: text,
  effort: text,
  runBudgetCents: whole.min(0),
  postsPerLead: whole,
  defaultOwnerId: UserId.nullable(),
  zezarirKeyHint: text.nullable(),
  githubTokenHint: text.nullable(),
  zezarirPlatform: text.nullable(),
  mockZezarir: z.boolean().nullable(),
  writing: whole.min(0),
  failedWriting: whole.min(0),
  queued: whole.min(0),
  failed: whole.min(0),
  leads: whole.min(0),
  toReview: z.strictObject({
    total: whole.min(0),
    byImportance: z.strictObject({ high: whole, medium: whole, low: whole }),
    snoozed: whole.min(0),
    archived: whole.min(0),
  }),
  version: text,
  update: UpdateState,
  visits: Visits.nullable(),
});
export type Status = z.output<typeof Status>;

export const Nothing = z.null();

export const ShowItem = z.strictObject({
  kind: z.enum(["idea", "publication", "lead", "issue"]),
  id: z.string().min(1),
  page: z.enum(["ideas", "drafts", "scheduled", "published", "leads", "all"]),
});
export type ShowItem = z.output<typeof ShowItem>;

const Link = z.strictObject({ id: z.string().min(1), url: text, title: text.nullable(), file: text.nullable(), fetchedAt: millis.nullable(), createdAt: millis });

export const Knowledge = z.strictObject({
  instructions: text,
  folders: z.array(z.strictObject({ path: text, found: z.boolean(), files: whole.min(0) })),
  files: z.array(z.strictObject({ name: text, size: whole.min(0) })),
  links: z.array(Link),
});
export type Knowledge = z.output<typeof Knowledge>;
