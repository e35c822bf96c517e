import { z } from "zod";
import { callUnlisted } from "../../ipc/call";
import { Update } from "../../ipc/generated";

// The sidebar's status. No domain serves `status` yet, so its schema is written here by hand; it
// stands until its back end lands and the generated records replace it.

const whole = z.int();
const millis = z.int();
const text = z.string();

const Tiers = z.strictObject({ fresh: whole, active: whole, quiet: whole, dormant: whole });

export const Run = z.strictObject({
  id: z.string().min(1),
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
  defaultOwnerId: z.string().min(1).nullable(),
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
  update: Update,
  visits: Visits.nullable(),
});
export type Status = z.output<typeof Status>;

export const statusApi = {
  status: () => callUnlisted(Status, "status"),
};
